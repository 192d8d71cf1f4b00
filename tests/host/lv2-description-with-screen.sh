#!/usr/bin/env bash
# The LV2 bundle's description is the same whether or not the machine that
# built it had a screen: the framework's helper, run again on the built
# plug-in where it finds one, and the build's own step after it give the
# description that was built. A build on a desktop used to stop at that step.
set -euo pipefail

lv2_dir=$1 helper=$(realpath "$2") step=$(realpath "$3")
bundle="$lv2_dir/R46 Tarnwell.lv2"

work=$(mktemp -d /tmp/tarnwell-lv2-screen-XXXXXX)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/share"
mkdir -p "$HOME"

for _ in $(seq 1 20); do
    display=":$((300 + RANDOM % 600))"
    [ -e "/tmp/.X11-unix/X${display#:}" ] && continue
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 && break
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "FAILED: no virtual screen"; exit 1; }

cp -r "$bundle" "$work/bundle"
(cd "$work/bundle" && "$helper" "$work/bundle/libR46 Tarnwell.so" >"$work/helper.log" 2>&1)

# The screen must have reached the helper, or this checks nothing new.
grep -q 'ui:resize ,' "$work/bundle/ui.ttl" || { echo "FAILED: the helper found no screen"; cat "$work/bundle/ui.ttl"; exit 1; }

cmake -DBUNDLE="$work/bundle" -P "$step"

for name in ui.ttl dsp.ttl manifest.ttl; do
    diff -u "$bundle/$name" "$work/bundle/$name" || { echo "FAILED: $name differs when built with a screen"; exit 1; }
done
echo "the same description with a screen"
