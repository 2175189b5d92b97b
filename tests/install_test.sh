#!/usr/bin/env bash
# The install step, run on a temporary APPDIR with a fake build folder: the
# user's templates, settings and lists survive every install, every rebuild
# and the uninstall; the desktop entry validates.
set -uo pipefail

SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
INSTALL="$SOURCE_DIR/tools/install.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Nothing of the real user's is touched, whatever the environment says.
export HOME="$WORK/home"
export XDG_DATA_HOME="$WORK/data"
mkdir -p "$HOME"

failures=0
case_name=""
begin() { case_name=$1; }
fail() {
    printf 'FAIL: %s: %s\n' "$case_name" "$*"
    failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    "$@" || fail "$what"
}
same_bytes() { cmp -s -- "$1" "$2"; }
content_is() { [[ -f $1 && $(cat -- "$1") == "$2" ]]; }

# A build folder with a fake executable whose text tells its version.
fake_build() { # fake_build DIR VERSION
    mkdir -p "$1"
    printf '#!/bin/sh\necho %s\n' "$2" >"$1/causelin"
    chmod 755 "$1/causelin"
}

run_install() { # run_install ARGS... (output kept for the log)
    "$INSTALL" "$@" >"$WORK/last.log" 2>&1 || {
        fail "install.sh $* failed: $(cat "$WORK/last.log")"
        return 1
    }
}

examples=("$SOURCE_DIR"/examples/*.rtf)

# --- A fresh install: the folder, the executable, the examples, the entry.
begin "fresh install"
fake_build "$WORK/build" v1
APPDIR="$WORK/apps/Mon Causelin"
run_install install "$WORK/build" "$APPDIR" --desktop
check "executable copied" content_is "$APPDIR/causelin" "$(cat "$WORK/build/causelin")"
check "executable runnable" test -x "$APPDIR/causelin"
check "${#examples[@]} examples, at least five" test "${#examples[@]}" -ge 5
for e in "${examples[@]}"; do
    check "example $(basename "$e") copied" same_bytes "$e" "$APPDIR/RTF/$(basename "$e")"
done
entry="$XDG_DATA_HOME/applications/causelin.desktop"
check "desktop entry written" test -f "$entry"
check "icon in the hicolor theme" test -f "$XDG_DATA_HOME/icons/hicolor/scalable/apps/causelin.svg"
check "entry starts the installed program" grep -qxF "Exec=\"$APPDIR/causelin\"" "$entry"
check "entry names the icon" grep -qx 'Icon=causelin' "$entry"
if command -v desktop-file-validate >/dev/null 2>&1; then
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    [[ -z $out ]] || fail "desktop-file-validate has remarks: $out"
else
    printf 'note: desktop-file-validate not installed (package desktop-file-utils); entry not validated\n'
fi

# --- A second install after the user's changes keeps them all.
begin "second install keeps the user's changes"
first_example=$(basename "${examples[0]}")
last_example=$(basename "${examples[-1]}")
printf '{\\rtf1 chang\\par}' >"$APPDIR/RTF/$first_example"
rm "$APPDIR/RTF/$last_example"
printf '{\\rtf1 mien\\par}' >"$APPDIR/RTF/Mon modèle.rtf"
printf '[FORM]\nWidth=812\n' >"$APPDIR/causelin.INI"
printf 'Bonjour\r\nCordialement\r\n' >"$APPDIR/Liste1.txt"
fake_build "$WORK/build" v2
run_install install "$WORK/build" "$APPDIR"
check "executable replaced" content_is "$APPDIR/causelin" "$(cat "$WORK/build/causelin")"
check "changed example kept" content_is "$APPDIR/RTF/$first_example" '{\rtf1 chang\par}'
check "deleted example not brought back" test ! -e "$APPDIR/RTF/$last_example"
check "own template kept" content_is "$APPDIR/RTF/Mon modèle.rtf" '{\rtf1 mien\par}'
check "settings kept" content_is "$APPDIR/causelin.INI" $'[FORM]\nWidth=812'
check "list kept" same_bytes "$APPDIR/Liste1.txt" <(printf 'Bonjour\r\nCordialement\r\n')

# --- Data left in a build folder by runs there moves to a new APPDIR whole,
# in its own bytes (a Windows-1252 list stays Windows-1252), locks included.
begin "build data moved to a new APPDIR"
B="$WORK/old-build"
fake_build "$B" v3
mkdir -p "$B/RTF"
printf '{\\rtf1 devis\\par}' >"$B/RTF/Devis.rtf"
printf '{\\rtf1 verrou\\par}' >"$B/RTF/Verrou.rtf"
chmod 444 "$B/RTF/Verrou.rtf"
printf '[PANEL]\r\nWidth=250\r\n' >"$B/causelin.INI"
printf 'D\xe9j\xe0 vu\r\n' >"$B/Liste2.txt"
printf '09\r\n10\r\n' >"$B/heures.txt"
printf 'Devis.rtf\r\n' >"$B/DERNIERS.TXT"
cp -r "$B" "$WORK/old-build.copy"
A2="$WORK/fresh"
run_install install "$B" "$A2"
for f in RTF/Devis.rtf RTF/Verrou.rtf causelin.INI Liste2.txt heures.txt DERNIERS.TXT; do
    check "$f moved in its bytes" same_bytes "$WORK/old-build.copy/$f" "$A2/$f"
    check "$f gone from the build folder" test ! -e "$B/$f"
done
check "lock kept" test "$(stat -c %a "$A2/RTF/Verrou.rtf")" = 444
check "no examples mixed into the user's templates" test "$(ls "$A2/RTF" | wc -l)" -eq 2
check "the build folder keeps its executable" test -x "$B/causelin"

# --- Data in a build folder meets data already in APPDIR: nothing is
# overwritten, nothing is lost.
begin "build data meets APPDIR data"
B="$WORK/build-again"
fake_build "$B" v4
mkdir -p "$B/RTF"
printf '{\\rtf1 ancien\\par}' >"$B/RTF/Mon modèle.rtf"        # differs from APPDIR's
cp "$APPDIR/RTF/$first_example" "$B/RTF/$first_example"       # same as APPDIR's
printf '{\\rtf1 nouveau\\par}' >"$B/RTF/Nouveau.rtf"          # only in the build folder
printf '[FORM]\nWidth=640\n' >"$B/causelin.INI"              # differs from APPDIR's
run_install install "$B" "$APPDIR"
check "APPDIR's template untouched" content_is "$APPDIR/RTF/Mon modèle.rtf" '{\rtf1 mien\par}'
check "build's differing template kept beside it" content_is "$APPDIR/RTF/Mon modèle (2).rtf" '{\rtf1 ancien\par}'
check "identical template left once" test ! -e "$APPDIR/RTF/${first_example%.rtf} (2).rtf"
check "new template moved" content_is "$APPDIR/RTF/Nouveau.rtf" '{\rtf1 nouveau\par}'
check "APPDIR's settings untouched" content_is "$APPDIR/causelin.INI" $'[FORM]\nWidth=812'
check "build's settings kept beside them" content_is "$APPDIR/causelin (2).INI" $'[FORM]\nWidth=640'
check "build folder emptied of data" test ! -e "$B/RTF" -a ! -e "$B/causelin.INI"

# --- An empty message folder in the build folder is no data: the examples
# still come with the first install.
begin "empty build RTF folder"
B="$WORK/build-empty"
fake_build "$B" v5
mkdir -p "$B/RTF"
run_install install "$B" "$WORK/fresh2"
check "examples copied" test -f "$WORK/fresh2/RTF/$first_example"

# --- The rescue alone (what make clean runs first).
begin "rescue before a clean"
B="$WORK/build-clean"
mkdir -p "$B/RTF"
printf '{\\rtf1 a\\par}' >"$B/RTF/A.rtf"
run_install rescue "$B" "$WORK/rescued"
check "template rescued" content_is "$WORK/rescued/RTF/A.rtf" '{\rtf1 a\par}'
check "no executable installed by a rescue" test ! -e "$WORK/rescued/causelin"
run_install rescue "$WORK/no-such-build" "$WORK/rescued-none"
check "nothing to rescue, no folder made" test ! -e "$WORK/rescued-none"

# --- An APPDIR inside the build folder would go with the next rm -rf build.
begin "APPDIR inside the build folder refused"
if "$INSTALL" install "$WORK/build" "$WORK/build/app" >/dev/null 2>&1; then
    fail "accepted"
fi
check "nothing installed there" test ! -e "$WORK/build/app"

# --- Uninstall removes the program and its entry, never the data.
begin "uninstall"
run_install uninstall "$APPDIR"
check "executable removed" test ! -e "$APPDIR/causelin"
check "entry removed" test ! -e "$entry"
check "icon removed" test ! -e "$XDG_DATA_HOME/icons/hicolor/scalable/apps/causelin.svg"
check "templates stay" test -f "$APPDIR/RTF/Mon modèle.rtf"
check "settings stay" test -f "$APPDIR/causelin.INI"
check "lists stay" test -f "$APPDIR/Liste1.txt"

# --- Paths that need quoting in a desktop entry.
begin "odd APPDIR in the desktop entry"
odd="$WORK/apps/a\$b \"c\" 100%"
run_install install "$WORK/build" "$odd" --desktop
check "Exec quoted and escaped" grep -qxF "Exec=\"$WORK/apps/a\\\\\$b \\\\\"c\\\\\" 100%%/causelin\"" "$entry"
if command -v desktop-file-validate >/dev/null 2>&1; then
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
fi

if ((failures > 0)); then
    printf '%d check(s) failed\n' "$failures"
    exit 1
fi
printf 'install step: all checks passed\n'
