#!/usr/bin/env bash
# Photographs the Standalone application on a virtual screen every 200 ms for
# 12 s (dark theme, the default of a fresh home), into build/review/rest/, so a
# person can step through the stars' cycle and the meters frame by frame. Each
# file name carries the milliseconds since the first shot.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}
out="$build_dir/review/rest"
standalone="$build_dir/R46Tarnwell_artefacts/Release/Standalone/R46 Tarnwell"

mkdir -p "$out"
rm -f "$out"/shot-*.png
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# A home of its own, so the run leaves nothing in the real one.
HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" \
    xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
        "$1" & app=$!
        sleep 6
        start=$(date +%s%3N)
        next=$start
        while [ $((next - start)) -lt 12000 ]; do
            now=$(date +%s%3N)
            import -window root -crop 1000x500+0+0 +repage "$(printf "%s/shot-%05d.png" "$2" $((now - start)))"
            next=$((next + 200))
            now=$(date +%s%3N)
            [ "$next" -gt "$now" ] && sleep "$(printf "0.%03d" $((next - now)))"
        done
        kill "$app"; wait "$app" 2>/dev/null || true
    ' _ "$standalone" "$out"

ls "$out" | wc -l
