#!/usr/bin/env bash
# Draws the review pictures of the editor and the browser into build/review
# (headless). Expects tools/install-and-build.sh to have configured the build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}

cmake --build "$build_dir" --target tarnwell_review
cd "$build_dir"
./tools/review/tarnwell_review "$build_dir/review" "$@"
