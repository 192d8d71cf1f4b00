#!/usr/bin/env bash
# Builds the product and the unit suite with the thread sanitizer in
# build-tsan/ (or $TARNWELL_TSAN_BUILD_DIR) and runs the dsp, processor and
# presets suites and the two-thread parameter storms. Any report fails the run;
# reports that lie wholly inside the framework are listed in
# tools/sanitizers/tsan.supp and named there as such.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kind="thread"
flags="-fsanitize=thread"
build_dir=${TARNWELL_TSAN_BUILD_DIR:-"$root/build-tsan"}

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/sanitizers/tsan.supp"

source "$root/tools/sanitize-common.sh"
