#!/usr/bin/env bash
# Takes the README's screenshots (main menu, the five context menus, the save
# dialog) under a virtual X display with a plain window manager, from a
# program started in a temporary folder with a few sample messages; then the
# whole window, every panel shown, on a screen of 800 x 600 and on a screen
# at twice the scale (QT_SCALE_FACTOR=2), each started from a saved size
# larger than the screen.
# Needs: xvfb openbox xdotool imagemagick (x11-xserver-utils for a grey desktop).
# Usage: tools/screenshots.sh [build folder] [output folder]
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath "${2:-docs}")
display=${SCREENSHOT_DISPLAY:-:97}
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
message "Accuse de reception.rtf" "Bonjour,\\par nous avons bien re\\'e7u votre demande."
message "Devis.rtf" "Bonjour,\\par veuillez trouver notre devis."
message "Relance.rtf" "Bonjour,\\par sauf erreur de notre part..."
message "Rendez-vous.rtf" "Bonjour,\\par je vous propose un rendez-vous."
printf 'Devis\r\nRelance\r\nRendez-vous\r\n' > "$work/DERNIERS.TXT"
printf 'Bonjour,\r\nMadame, Monsieur,\r\n' > "$work/Liste1.txt"
printf '[causelin]\r\nForm1=0:0:741:506\r\n[CASES_A_COCHER]\r\nchk_LISTES=1\r\nchk_BARRE=1\r\n' > "$work/causelin.INI"

Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 & pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xsetroot -solid '#7d7689' 2>/dev/null || true
openbox >/dev/null 2>&1 & pids+=($!)
sleep 1
(cd "$work" && exec env LC_ALL=C.UTF-8 ./causelin) >/dev/null 2>&1 & pids+=($!)
window=$(xdotool search --sync --onlyvisible --name 'Causelin')
sleep 1.5
xdotool windowmove "$window" 20 20
sleep 0.5

# Where a control of the window is, by its place in the window.
at() { eval "$(xdotool getwindowgeometry --shell "$window")"; echo $((X + $1)) $((Y + $2)); }
shot() { # name width height: the top-left part of the screen
    sleep 0.6
    import -window root -crop "$2x$3+0+0" +repage "$out/$1.png"
}
popup() { # name x y width height: right click at a place of the window
    xdotool mousemove $(at "$2" "$3") click 3
    shot "$1" "$4" "$5"
    xdotool key Escape
    sleep 0.3
}

mkdir -p "$out"
xdotool mousemove $(at 30 -12) click 1        # "Fichier"
shot menu-fichier 780 580
xdotool key Right                             # "Afficher"
shot menu-afficher 780 580
xdotool key Escape
xdotool mousemove $(at 400 -30) click 1       # the title bar: the menu bar lets go
sleep 0.3
popup popup-files 90 180 960 580              # the file list
popup popup-rtf 300 200 1040 580              # the editor
popup popup-numeros 18 180 780 580            # the numbered snippet list
popup popup-liste 80 100 780 580              # the recent list
popup popup-combo 60 425 780 580              # the first phrase list
xdotool mousemove $(at 300 200) click 1
xdotool key ctrl+r                            # the save dialog
shot save-dialog 1000 660
xdotool key Escape

# The whole window on a small screen: a display of its own, the program
# started afresh from a saved size that the screen cannot hold.
small_screen() { # name display screen [QT_SCALE_FACTOR]
    local name=$1 disp=$2 screen=$3 scale=${4:-1} own=() dir="$work/$1"
    # A folder of its own: a second start from the first one's folder would
    # only bring the first window forward.
    mkdir "$dir" && cp -r "$work/causelin" "$work/RTF" "$work/DERNIERS.TXT" "$work/Liste1.txt" "$dir/"
    printf '[causelin]\r\nForm1=0:0:1100:900\r\n[FORM]\r\nWidth=1100\r\n[CASES_A_COCHER]\r\nchk_AGENDA=1\r\nchk_LISTES=1\r\nchk_BARRE=1\r\n' > "$dir/causelin.INI"
    Xvfb "$disp" -screen 0 "${screen}x24" >/dev/null 2>&1 & own+=($!); pids+=($!)
    for _ in $(seq 50); do DISPLAY=$disp xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY=$disp xsetroot -solid '#7d7689' 2>/dev/null || true
    DISPLAY=$disp openbox >/dev/null 2>&1 & own+=($!); pids+=($!)
    sleep 1
    (cd "$dir" && exec env DISPLAY="$disp" QT_SCALE_FACTOR="$scale" LC_ALL=C.UTF-8 ./causelin) >/dev/null 2>&1 & own+=($!); pids+=($!)
    DISPLAY=$disp timeout 20 xdotool search --sync --onlyvisible --name 'Causelin' >/dev/null
    sleep 2
    DISPLAY=$disp import -window root "$out/$name.png"
    for pid in "${own[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait "${own[@]}" 2>/dev/null || true
}
small_screen screen-800x600 "${SCREENSHOT_DISPLAY_SMALL:-:95}" 800x600
small_screen screen-scale2 "${SCREENSHOT_DISPLAY_SCALED:-:94}" 1280x1024 2

echo "screenshots in $out"
