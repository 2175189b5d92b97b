#!/usr/bin/env bash
# What a screen reader sees of the main window: starts the program under a
# virtual X display, with a session bus and the accessibility bus, every
# panel shown (agenda, phrase lists, status bar) and a few templates, and
# prints its accessibility tree through AT-SPI, then the controls that have no
# name. Fails when one remains.
#
#   tools/a11y-check.sh [build folder] [--all]
#
# Needs: xvfb, at-spi2-core, dbus and the system Python with
# gir1.2-atspi-2.0 (installed with apt-get when missing).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build}")
shift || true
display=${A11Y_DISPLAY:-:96}

need=()
for p in xvfb at-spi2-core dbus gir1.2-atspi-2.0 python3-gi; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
    echo "Installing: ${need[*]}"
    $sudo apt-get install -y -qq "${need[@]}" >/dev/null || { $sudo apt-get update -qq && $sudo apt-get install -y -qq "${need[@]}" >/dev/null; }
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

cp "$build/causelin" "$work/"
mkdir "$work/RTF"
message() { printf '{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 %s\\par}' "$2" > "$work/RTF/$1"; }
message "Devis.rtf" "Bonjour,\\par veuillez trouver notre devis."
message "Relance.rtf" "Bonjour,\\par sauf erreur de notre part..."
printf 'Devis\r\nRelance\r\n' > "$work/DERNIERS.TXT"
printf '[causelin]\r\nForm1=0:0:1000:700\r\n[CASES_A_COCHER]\r\nchk_AGENDA=1\r\nchk_LISTES=1\r\nchk_BARRE=1\r\n' > "$work/causelin.INI"

Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 & pids+=($!)
sleep 1
kill -0 "${pids[0]}" 2>/dev/null || { echo "a11y check: display $display is taken, set A11Y_DISPLAY" >&2; exit 2; }

# One session bus for the accessibility bus, the program and the reader.
export DISPLAY=$display
export A11Y_WORK=$work A11Y_HERE=$here
exec 3>&1
dbus-run-session -- bash -c '
    set -u
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & launcher=$!
    sleep 1
    (cd "$A11Y_WORK" && exec env LC_ALL=C.UTF-8 QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./causelin) >/dev/null 2>&1 & program=$!
    /usr/bin/python3 "$A11Y_HERE/a11y-check.py" --wait 30 '"$*"'
    status=$?
    kill $program $launcher 2>/dev/null
    wait $program 2>/dev/null
    exit $status
'
