#!/usr/bin/env bash
# Runs every test, headless. Expects tools/install-and-build.sh to have run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}

ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
