#!/bin/sh
# Pastes the e-mail of each template into a web mail composer in Chromium,
# through the real X clipboard, and says whether what arrived is what we sent:
# links, pictures, table cells, raised and lowered runs, backgrounds, text.
#
#   tools/browser-paste-check.sh [--export PATH] [--screenshot DIR] [FILE.rtf ...]
#
# With no FILE, every template of tests/data/rtf/real/. The work is done by
# browser-paste-check.mjs beside this script (--help lists its options); this
# script gets it what it needs: Debian's Chromium and xclip and Xvfb (installed
# with apt-get when missing), playwright-core (installed with npm into
# ~/.cache/causelin-tools, or $CAUSELIN_TOOLS_CACHE, never into the tree), and
# a display: $DISPLAY when set, else a virtual X server of its own (Chromium
# runs with a window there, so that the paste goes through the real clipboard).
# Exit status: 0 all the same, 1 something differs, 2 usage or tool error.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cache=${CAUSELIN_TOOLS_CACHE:-$HOME/.cache/causelin-tools}
export CAUSELIN_TOOLS_CACHE="$cache"

need_apt() {
    if [ "$(id -u)" != 0 ]; then
        echo "browser-paste-check: $1 is missing (apt-get install $2)" >&2
        exit 2
    fi
    echo "browser-paste-check: installing $2" >&2
    apt-get install -y "$2" >/dev/null 2>&1 ||
        { apt-get update >/dev/null 2>&1 && apt-get install -y "$2" >/dev/null 2>&1; } ||
        { echo "browser-paste-check: apt-get install $2 failed" >&2; exit 2; }
}

command -v node >/dev/null 2>&1 || need_apt node nodejs
command -v npm >/dev/null 2>&1 || need_apt npm npm
[ -x /usr/bin/chromium ] || need_apt chromium chromium
command -v xclip >/dev/null 2>&1 || need_apt xclip xclip
if [ ! -d "$cache/node_modules/playwright-core" ]; then
    mkdir -p "$cache"
    echo "browser-paste-check: installing playwright-core into $cache" >&2
    [ -f "$cache/package.json" ] || echo '{"private": true}' > "$cache/package.json"
    npm install --prefix "$cache" --no-audit --no-fund --silent \
        playwright-core >&2 || { echo "browser-paste-check: npm install playwright-core failed" >&2; exit 2; }
fi

xvfb=""
work=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    [ -n "$work" ] && rm -rf "$work" || true
}
trap cleanup EXIT
trap 'exit 2' INT TERM

if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null 2>&1 || need_apt Xvfb xvfb
    work=$(mktemp -d)
    # Xvfb picks a free display number itself and writes it on the descriptor
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    n=0
    while [ ! -s "$work/display" ] && [ $n -lt 100 ]; do
        kill -0 "$xvfb" 2>/dev/null || { echo "browser-paste-check: Xvfb did not start" >&2; exit 2; }
        sleep 0.1
        n=$((n + 1))
    done
    [ -s "$work/display" ] || { echo "browser-paste-check: Xvfb gave no display" >&2; exit 2; }
    DISPLAY=:$(tr -d '\n' < "$work/display")
    export DISPLAY
fi

status=0
node "$here/browser-paste-check.mjs" "$@" || status=$?
exit $status
