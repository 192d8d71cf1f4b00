#!/usr/bin/env bash
# The LV2 bundle's description is the same whether or not the machine that
# built it had a screen: the framework's helper, run again on the built
# plug-in where it finds one, and the build's own step after it give the
# description that was built. A build on a desktop used to stop at that step.
# Runs on the virtual screen it is given (tools/on-virtual-screen.sh).
set -euo pipefail

lv2_dir=$1 helper=$(realpath "$2") step=$(realpath "$3")
bundle="$lv2_dir/R46 Tarnwell.lv2"

work=$(mktemp -d /tmp/tarnwell-lv2-screen-XXXXXX)
trap 'rm -rf "$work"' EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/share"
mkdir -p "$HOME"
[ -n "${DISPLAY:-}" ] || { echo "FAILED: run on a virtual screen"; exit 1; }

cp -r "$bundle" "$work/bundle"
(cd "$work/bundle" && "$helper" "$work/bundle/libR46 Tarnwell.so" >"$work/helper.log" 2>&1)

# The screen must have reached the helper, or this checks nothing new.
grep -q 'ui:resize ,' "$work/bundle/ui.ttl" || { echo "FAILED: the helper found no screen"; cat "$work/bundle/ui.ttl"; exit 1; }

cmake -DBUNDLE="$work/bundle" -P "$step"

for name in ui.ttl dsp.ttl manifest.ttl; do
    diff -u "$bundle/$name" "$work/bundle/$name" || { echo "FAILED: $name differs when built with a screen"; exit 1; }
done
echo "the same description with a screen"
