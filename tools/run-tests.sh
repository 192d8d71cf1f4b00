#!/usr/bin/env bash
# Runs every test, headless, and ends with CTest's summary line. Expects
# tools/install-and-build.sh to have built the tree.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}

# Nothing in the suite may reach a desktop session; what needs a window runs
# under its own virtual display.
unset DISPLAY WAYLAND_DISPLAY

ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)"
