#!/bin/sh
# Drives the agenda like a user under a virtual X server: opens a template,
# shows "Agenda", clicks a day, picks 10 and 30, presses "Insérer", checks the
# sentence in the editor (through the clipboard) and saves a picture of the
# panel.
#
#   tools/agenda-xvfb-check.sh build/causelin docs/agenda.png [display]
#
# Needs: xvfb openbox xdotool xclip imagemagick. Clicks are at the window's
# design size (741 x 506), relative to the window.
set -eu
exe=$(realpath "$1")
shot=$(realpath -m "$2")
display=${3:-:113}
work=$(mktemp -d)
pids=""
cleanup() { for p in $pids; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/RTF"
cp "$exe" "$work/causelin"
printf '%s' '{\rtf1\ansi\deff0{\fonttbl{\f0 Tahoma;}}\f0\fs20 Bonjour,\par\par Je vous propose le rendez-vous suivant :\par |\par Bien cordialement.\par}' \
    > "$work/RTF/Rendez-vous.rtf"

export DISPLAY="$display"
Xvfb "$display" -screen 0 1100x700x24 >/dev/null 2>&1 & xvfb=$!
pids="$pids $xvfb"
sleep 2
kill -0 "$xvfb" 2>/dev/null || { echo "agenda check: display $display is taken, name another" >&2; exit 2; }
openbox >/dev/null 2>&1 & pids="$pids $!"
sleep 1
(cd "$work" && LANG=fr_FR.UTF-8 exec ./causelin) >/dev/null 2>&1 & pids="$pids $!"
sleep 3
win=$(xdotool search --name 'Causelin \*\*\*' | head -1)
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.7; }

click 112 156   # the template in the file list: its "|" is selected
click 87 8      # menu "Afficher"
click 100 110   # "Agenda"
click 594 188   # a Wednesday in the calendar's third week
click 489 367   # hour 10
click 529 395   # minute 30
click 649 444   # "Insérer"
import -window "$win" "$work/window.png"
convert "$work/window.png" -crop 263x486+478+20 +repage "$shot"

click 300 300   # the editor; copy its whole text
xdotool key ctrl+a ctrl+c
sleep 0.5
text=$(xclip -selection clipboard -o)
printf '%s\n' "$text"
printf '%s\n' "$text" | grep -Eq '^Je vous propose le rendez-vous suivant :$' &&
printf '%s\n' "$text" | grep -Eq '^Le mercredi [0-9]{1,2} [^ ]+ [0-9]{4} à 10:30$' &&
printf '%s\n' "$text" | grep -Eq '^Soit [^()]+ \(semaine [0-9]{1,2}\)$' &&
printf '%s\n' "$text" | grep -Eq '^Bien cordialement\.$' ||
    { echo "agenda check: the sentence is not in the message" >&2; exit 1; }
echo "agenda check: passed; panel in $shot"
