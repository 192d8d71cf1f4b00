#!/usr/bin/env bash
# Builds the product and the unit suite with the address and undefined-
# behaviour sanitizers in build-asan/ (or $TARNWELL_ASAN_BUILD_DIR) and runs the
# dsp, processor and presets suites and the two-thread parameter storms. Any
# report fails the run; reports that lie wholly inside the framework or the
# system's libraries are listed in tools/sanitizers/ and named there as such.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
kind="address + undefined behaviour"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
build_dir=${TARNWELL_ASAN_BUILD_DIR:-"$root/build-asan"}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp"

source "$root/tools/sanitize-common.sh"
