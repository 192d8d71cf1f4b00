#!/usr/bin/env bash
# Draws the review pictures of the editor and the browser into build/review
# (headless), then, when xvfb-run is there and no sheet was named, photographs
# what needs a display: the editor's menu at each level, the warning dialog and
# the resized window (sheet "editor-windows"), the browser's message box (sheet
# "browser-box"), and the Standalone application showing its whole panel
# (editor-standalone.png).
# Expects tools/install-and-build.sh to have configured the build; turns the
# review tool on in it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}
out="$build_dir/review"

cmake -S "$root" -B "$build_dir" -DTARNWELL_BUILD_REVIEW=ON >/dev/null
cmake --build "$build_dir" --target tarnwell_review
cd "$build_dir"
./tools/review/tarnwell_review "$out" "$@"

if [ "$#" -gt 0 ] || ! command -v xvfb-run >/dev/null; then
    exit 0
fi

screen="-screen 0 2560x1415x24"
TARNWELL_REVIEW_XVFB=1 xvfb-run -a -s "$screen" ./tools/review/tarnwell_review "$out" editor-windows browser-box

standalone="$build_dir/R46Tarnwell_artefacts/Release/Standalone/R46 Tarnwell"
if [ -x "$standalone" ] && command -v import >/dev/null; then
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    # A home of its own, so the run leaves nothing in the real one.
    HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" \
        xvfb-run -a -s "$screen" bash -c '
            "$1" & app=$!
            sleep 6
            import -window root -trim +repage "$2"
            kill "$app"; wait "$app" 2>/dev/null || true
        ' _ "$standalone" "$out/editor-standalone.png"
    echo "wrote $out/editor-standalone.png"
fi
