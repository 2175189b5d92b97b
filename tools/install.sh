#!/usr/bin/env bash
# Puts the program into its own folder, where it keeps its templates,
# settings and lists, out of reach of any rebuild.
#
#   tools/install.sh install BUILD_DIR APPDIR [--desktop]
#       Moves a user's data found in BUILD_DIR (from runs of the program
#       there) into APPDIR, never over a file of APPDIR; copies the
#       executable into APPDIR, replacing only the executable; on a first
#       install, when APPDIR/RTF does not exist yet, fills it with the example
#       templates. --desktop adds the desktop entry and the icon, so that the
#       program starts from the desktop's menu.
#   tools/install.sh uninstall APPDIR
#       Removes the executable, the desktop entry and the icon; the templates,
#       settings and lists stay.
#   tools/install.sh rescue BUILD_DIR APPDIR
#       Only the move of the user's data out of BUILD_DIR (before it is
#       deleted).
#
# The desktop entry goes to ${XDG_DATA_HOME:-~/.local/share}/applications,
# the icon to the hicolor theme there.
set -euo pipefail

SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
EXE=causelin
# What the program writes beside its executable (besides the folder RTF).
SIDE_FILES=(causelin.INI heures.txt minutes.txt DERNIERS.TXT
            Liste1.txt Liste2.txt Liste3.txt Liste4.txt Liste5.txt Liste6.txt)

say() { printf '%s\n' "$*"; }
die() { printf 'install.sh: %s\n' "$*" >&2; exit 1; }

data_home() { printf '%s' "${XDG_DATA_HOME:-$HOME/.local/share}"; }
desktop_file() { printf '%s/applications/causelin.desktop' "$(data_home)"; }
icon_file() { printf '%s/icons/hicolor/scalable/apps/causelin.svg' "$(data_home)"; }

absolute() { realpath -m -- "$1"; }

# A name beside $1 that is not taken: "Devis (2).rtf", "Devis (3).rtf", ...
free_name() {
    local path=$1 dir base stem ext n=2 candidate
    dir=$(dirname -- "$path")
    base=$(basename -- "$path")
    if [[ $base == *.* && $base != .* ]]; then
        stem=${base%.*}
        ext=.${base##*.}
    else
        stem=$base
        ext=
    fi
    while :; do
        candidate="$dir/$stem ($n)$ext"
        [[ -e $candidate || -L $candidate ]] || break
        n=$((n + 1))
    done
    printf '%s' "$candidate"
}

# Moves one file or folder to $2 without ever replacing what is there: an
# identical file already there makes the moved copy redundant; a different
# one is kept and the moved file takes a free name beside it.
move_keeping() {
    local from=$1 to=$2
    if [[ ! -e $to && ! -L $to ]]; then
        mv -- "$from" "$to"
        say "  moved $(basename -- "$from")"
    elif [[ -f $from && -f $to ]] && cmp -s -- "$from" "$to"; then
        rm -f -- "$from"
    else
        local other
        other=$(free_name "$to")
        mv -- "$from" "$other"
        say "  moved $(basename -- "$from") as \"$(basename -- "$other")\" (a different \"$(basename -- "$to")\" is already there)"
    fi
}

has_entries() { [[ -d $1 && -n $(ls -A -- "$1") ]]; }

rescue() {
    local build=$1 appdir=$2 f entry
    [[ -d $build ]] || return 0
    [[ $(absolute "$build") != "$(absolute "$appdir")" ]] || return 0
    local found=()
    for f in "${SIDE_FILES[@]}"; do
        [[ -f $build/$f ]] && found+=("$f")
    done
    if ((${#found[@]} == 0)) && ! has_entries "$build/RTF"; then
        return 0
    fi
    say "Moving the templates, settings and lists found in $build to $appdir:"
    mkdir -p -- "$appdir"
    for f in "${found[@]}"; do
        move_keeping "$build/$f" "$appdir/$f"
    done
    if has_entries "$build/RTF"; then
        if [[ ! -e $appdir/RTF ]]; then
            mv -- "$build/RTF" "$appdir/RTF"
            say "  moved the folder RTF"
        else
            for entry in "$build/RTF"/* "$build/RTF"/.[!.]*; do
                [[ -e $entry || -L $entry ]] || continue
                move_keeping "$entry" "$appdir/RTF/$(basename -- "$entry")"
            done
            rmdir -- "$build/RTF" 2>/dev/null || true
        fi
    fi
}

# A path as a desktop entry's Exec wants it: quoted, with ", `, $ and \
# escaped inside the quotes, then every \ doubled as in any string value,
# and % doubled.
exec_quoted() {
    local s=$1
    s=${s//\\/\\\\}
    s=${s//\"/\\\"}
    s=${s//\`/\\\`}
    s=${s//\$/\\\$}
    s=${s//\\/\\\\}
    s=${s//%/%%}
    printf '"%s"' "$s"
}

# A path as a plain string value of a desktop entry.
string_value() {
    local s=$1
    s=${s//\\/\\\\}
    printf '%s' "$s"
}

install_desktop() {
    local appdir=$1 entry icon
    entry=$(desktop_file)
    icon=$(icon_file)
    mkdir -p -- "$(dirname -- "$entry")" "$(dirname -- "$icon")"
    cp -- "$SOURCE_DIR/desktop/causelin.svg" "$icon"
    {
        printf '[Desktop Entry]\n'
        printf 'Type=Application\n'
        printf 'Name=Causelin\n'
        printf 'GenericName=Réponses types\n'
        printf 'Comment=Modèles de messages mis en forme, complétés puis copiés comme e-mail\n'
        printf 'Exec=%s\n' "$(exec_quoted "$appdir/$EXE")"
        printf 'Path=%s\n' "$(string_value "$appdir")"
        printf 'Icon=causelin\n'
        printf 'Terminal=false\n'
        printf 'Categories=Office;\n'
        printf 'StartupWMClass=causelin\n'
    } >"$entry.tmp"
    mv -f -- "$entry.tmp" "$entry"
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$(dirname -- "$entry")" 2>/dev/null || true
    fi
    say "Desktop entry: $entry"
}

install_program() {
    local build=$1 appdir=$2 desktop=$3
    [[ -x $build/$EXE ]] || die "no executable $build/$EXE: build it first"
    case "$(absolute "$appdir")/" in
        "$(absolute "$build")"/*) die "APPDIR ($appdir) must not lie inside the build folder ($build)" ;;
    esac
    rescue "$build" "$appdir"
    mkdir -p -- "$appdir"
    # Replaced by a rename, so that a running copy goes on undisturbed.
    cp -- "$build/$EXE" "$appdir/.$EXE.new"
    chmod 755 -- "$appdir/.$EXE.new"
    mv -f -- "$appdir/.$EXE.new" "$appdir/$EXE"
    if [[ ! -e $appdir/RTF ]]; then
        mkdir -p -- "$appdir/RTF"
        cp -- "$SOURCE_DIR"/examples/*.rtf "$appdir/RTF/"
        say "Example templates copied into $appdir/RTF"
    fi
    [[ $desktop == yes ]] && install_desktop "$(absolute "$appdir")"
    say "Installed $appdir/$EXE"
}

uninstall_program() {
    local appdir=$1
    rm -f -- "$appdir/$EXE" "$(desktop_file)" "$(icon_file)"
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$(dirname -- "$(desktop_file)")" 2>/dev/null || true
    fi
    say "Removed the program and its desktop entry; the templates, settings and lists stay in $appdir"
}

usage() {
    sed -n '4,18p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

command=${1:-}
case $command in
    install)
        (($# == 3 || $# == 4)) || usage
        desktop=no
        if (($# == 4)); then
            [[ $4 == --desktop ]] || usage
            desktop=yes
        fi
        install_program "$2" "$3" "$desktop"
        ;;
    uninstall)
        (($# == 2)) || usage
        uninstall_program "$2"
        ;;
    rescue)
        (($# == 3)) || usage
        rescue "$2" "$3"
        ;;
    *) usage ;;
esac
