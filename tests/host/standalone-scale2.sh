#!/usr/bin/env bash
# The Standalone application at desktop scale 2 on a 1920 x 1080 virtual
# screen whose root window carries the work area, as a desktop's does: its
# window lies inside the work area, opened fresh and opened where a run at
# scale 1 left it (at the right and bottom of the area a scale-2 window may
# take). The scale is the desktop's own setting (the GNOME scaling factor,
# through the keyfile settings back end) and the screen's 192 dpi, whichever
# the framework reads on this machine.
#   standalone-scale2.sh STANDALONE
set -euo pipefail

standalone=$1
on_virtual_screen="$(cd "$(dirname "$0")/../.." && pwd)/tools/on-virtual-screen.sh"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" GSETTINGS_BACKEND=keyfile

if command -v gsettings >/dev/null; then
    gsettings set org.gnome.desktop.interface scaling-factor 2
fi

# Prints the window's geometry in screen pixels once it is shown.
geometry_when_shown() {
    # -noreset: the server keeps the work area after the last client leaves.
    "$on_virtual_screen" "-screen 0 1920x1080x24 -dpi 192 -noreset" bash -c '
        xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "0, 0, 1920, 1080"
        "$1" >/dev/null 2>&1 & app=$!
        until win=$(xdotool search --onlyvisible --name "^R46 Tarnwell$" 2>/dev/null | head -1) && [ -n "$win" ]; do
            kill -0 "$app" 2>/dev/null || exit 1
            sleep 0.05
        done
        # Until the window has stood still for a while: placed, sized and moved back in.
        last= same=0
        while [ "$same" -lt 10 ]; do
            now=$(xdotool getwindowgeometry --shell "$win" | tr "\n" " ")
            if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last=$now; fi
            sleep 0.1
        done
        echo "$now"
        kill -INT "$app"; wait "$app" 2>/dev/null || true
    ' _ "$standalone"
}

failures=0

check() {
    local name=$1 X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$2"
    echo "$name: ${WIDTH}x${HEIGHT} at $X,$Y"

    # At scale 1 the window would be under 1000 pixels wide.
    if [ "$WIDTH" -lt 1600 ]; then
        echo "FAIL $name: the window is $WIDTH pixels wide, not shown at scale 2"
        failures=$((failures + 1))
    fi

    if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1920 ] || [ $((Y + HEIGHT)) -gt 1080 ]; then
        echo "FAIL $name: the window reaches past the 1920 x 1080 work area"
        failures=$((failures + 1))
    fi
}

check "opened fresh" "$(geometry_when_shown)"

# Where a run at scale 1 left the window, near the screen's lower right: in
# the units of scale 2 that lies past the area, and the window is placed at
# the area's right and bottom edges.
settings="$home/.config/R46 Tarnwell.settings"
sed -i -e 's/name="windowX" val="[0-9-]*"/name="windowX" val="940"/' \
    -e 's/name="windowY" val="[0-9-]*"/name="windowY" val="600"/' "$settings"
grep -q 'name="windowX" val="940"' "$settings"
check "opened where a run at scale 1 left it" "$(geometry_when_shown)"

exit "$failures"
