#!/usr/bin/env bash
# Photographs the Standalone application on a 1920 x 1080 virtual screen, into
# build/review/scale/, for a person to judge what a high-density screen and a
# resized window show:
#   scale2-{bright,dark}-0.3s.png, -15s.png  at desktop scale 2, 0.3 s and 15 s
#                                           after the window appears;
#   enlarged-dark.png                        at scale 1, the window dragged
#                                           larger by its corner;
#   compact-kept-size.png, full-kept-size.png  the VST3 in a bare host whose
#                                           window keeps its size (tools/
#                                           keep-size-host), after the layout
#                                           switch to compact and back.
# The desktop's scale is the one a desktop sets: the GNOME scaling factor
# (through the keyfile settings back end in a home of its own), which the
# framework reads for the screens of the X server once the root window carries
# a work area. Screens are whole-screen grabs of the X server (import).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}
out="$build_dir/review/scale"
standalone="$build_dir/R46Tarnwell_artefacts/Release/Standalone/R46 Tarnwell"
vst3="$build_dir/R46Tarnwell_artefacts/Release/VST3/R46 Tarnwell.vst3/Contents/x86_64-linux/R46 Tarnwell.so"
host="$build_dir/tools/keep-size-host/tarnwell_keep_size_host"

cmake -S "$root" -B "$build_dir" -DTARNWELL_BUILD_REVIEW=ON >/dev/null
cmake --build "$build_dir" --target R46Tarnwell_Standalone tarnwell_keep_size_host

mkdir -p "$out"
rm -f "$out"/*.png
home=$(mktemp -d)
dark=$(mktemp -d)
trap 'rm -rf "$home" "$dark"' EXIT

# A home of its own, so the runs leave nothing in the real one; the first runs
# share it, so the theme chosen in one is the one the next opens with.
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" GSETTINGS_BACKEND=keyfile

# One run of a program ($3, its window titled $4; the Standalone by default) on
# a fresh screen at scale $1; the script in $2 runs meanwhile, with helpers to
# wait, click and photograph.
run() {
    gsettings set org.gnome.desktop.interface scaling-factor "$1"
    # -noreset: the server keeps the work area after the last client leaves.
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c '
        xprop -root -f _NET_WORKAREA 32cccc -set _NET_WORKAREA "0, 0, 1920, 1080"
        scale=$1 out=$2
        "$3" "${@:6}" >/dev/null 2>&1 & app=$!

        # The window, polled closely so that "0.3 s after it appears" holds.
        until win=$(xdotool search --onlyvisible --name "^$4\$" 2>/dev/null | head -1) && [ -n "$win" ]; do
            sleep 0.02
        done
        shown=$(date +%s%3N)

        shot() { import -window root "$out/$1"; echo "wrote $out/$1"; }
        at() { # waits until $1 seconds after the window appeared
            local due=$((shown + $(awk "BEGIN { printf \"%d\", $1 * 1000 }")))
            local now=$(date +%s%3N)
            [ "$due" -gt "$now" ] && sleep "$(awk "BEGIN { print ($due - $now) / 1000 }")"
            return 0
        }
        geometry() { eval "$(xdotool getwindowgeometry --shell "$win")"; }
        # Clicks a point of the panel given in its design coordinates (962
        # wide); the panel fills the window below the title and notice bars.
        click() {
            geometry
            read -r x y < <(awk -v X="$X" -v Y="$Y" -v W="$WIDTH" -v H="$HEIGHT" -v s="$scale" \
                                -v px="$1" -v py="$2" -v dh="$4" "BEGIN {
                k = (W / s - 8) / 962; top = H / s - 4 - dh * k
                printf \"%d %d\", X + s * (4 + px * k) + 0.5, Y + s * (top + py * k) + 0.5 }")
            xdotool mousemove "$x" "$y"; sleep 0.3; xdotool click 1; sleep 0.1; xdotool mousemove 1 1
            sleep "$3"
        }

        eval "$5"
        kill -INT "$app"; wait "$app" 2>/dev/null || true
    ' _ "$1" "$out" "${3:-$standalone}" "${4:-R46 Tarnwell}" "$2" "${@:5}"
}

# Design points (the full layout is 411 high): the menu button, whose Theme
# Settings > Dark writes the theme into every preset, so that the next run
# opens dark; the layout switch.
run 2 '
    at 0.3; shot scale2-bright-0.3s.png; at 15; shot scale2-bright-15s.png
    click 945 12 1 411
    xdotool key Down Down Down; sleep 0.3; xdotool key Right; sleep 0.3; xdotool key Down Return; sleep 2'
run 2 'at 0.3; shot scale2-dark-0.3s.png; at 15; shot scale2-dark-15s.png'

# Each later run starts from the home as the dark run left it.
cp -a "$home/." "$dark"
dark_home() { rm -rf "$home"; mkdir "$home"; cp -a "$dark/." "$home"; }

# The corner that sizes the window, dragged to the lower right of the screen.
dark_home
run 1 '
    at 3; geometry
    xdotool mousemove $((X + WIDTH - 6)) $((Y + HEIGHT - 6)) mousedown 1
    xdotool mousemove $((X + WIDTH + 200)) $((Y + HEIGHT + 200))
    xdotool mousemove 1900 1060 mouseup 1 mousemove 1 1
    at 8; shot enlarged-dark.png'

# The plug-in in a host that keeps its window at the size it opened with (the
# full layout's): the layout switch, at the same point of both layouts, to
# compact and back.
dark_home
run 1 '
    at 3; geometry
    xdotool mousemove $((X + 893 * WIDTH / 962)) $((Y + 40 * WIDTH / 962)); sleep 0.3; xdotool click 1
    sleep 3; shot compact-kept-size.png
    xdotool mousemove $((X + 893 * WIDTH / 962)) $((Y + 40 * WIDTH / 962)); sleep 0.3; xdotool click 1
    sleep 3; shot full-kept-size.png' "$host" "Keep-size host" "$vst3"
