#!/usr/bin/env bash
# Photographs the Standalone application on a virtual screen every 200 ms for
# 12 s in the dark theme, into build/review/rest/, so a person can step through
# the stars' cycle and the meters frame by frame. Each file name carries the
# milliseconds since the first shot. A fresh home opens in the bright theme:
# the theme switch at the panel's right edge is clicked first (the window opens
# centred on the 1280 x 800 screen, which puts the switch at 1106, 265).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}
out="$build_dir/review/rest"
standalone="$build_dir/R46Tarnwell_artefacts/Release/Standalone/R46 Tarnwell"

mkdir -p "$out"
rm -f "$out"/shot-*.png "$out"/shot-*.xwd
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# A home of its own, so the run leaves nothing in the real one.
HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" \
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        "$1" & app=$!
        sleep 6
        xdotool mousemove 1106 265 click 1 mousemove 5 5
        sleep 8
        start=$(date +%s%3N)
        next=$start
        while [ $((next - start)) -lt 12000 ]; do
            now=$(date +%s%3N)
            xwd -root -silent > "$(printf "%s/shot-%05d.xwd" "$2" $((now - start)))"
            next=$((next + 200))
            now=$(date +%s%3N)
            [ "$next" -gt "$now" ] && sleep "$(printf "0.%03d" $((next - now)))"
        done
        kill "$app"; wait "$app" 2>/dev/null || true
    ' _ "$standalone" "$out"

# Grabbing raw screens keeps up with the 200 ms pace; the pictures are made after.
for shot in "$out"/shot-*.xwd; do
    convert "xwd:$shot" -crop 970x475+158+166 +repage "${shot%.xwd}.png"
    rm "$shot"
done

ls "$out"/shot-*.png | wc -l
