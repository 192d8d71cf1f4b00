#!/usr/bin/env bash
# What tools/sanitize-address.sh and tools/sanitize-thread.sh share: builds the
# product and the unit suite with the given sanitizer flags in a build folder
# of their own, then runs the dsp, processor and presets suites (each test in
# its own process, as CTest runs them) and the parameter storms from two
# threads. Sourced, with kind, flags and build_dir set.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

start=$(date +%s)

# Debug information for readable reports; optimised as the product ships, so
# that the sanitizers see the code the audio thread really runs. Without the
# precompiled framework headers and with every source compiled alone, so that
# a source that forgets to include what it uses does not build here.
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTARNWELL_BUILD_BENCHMARKS=OFF -DTARNWELL_PRECOMPILED_HEADERS=OFF -DTARNWELL_UNITY_BUILD=OFF \
    "-DCMAKE_C_FLAGS=$flags -g -fno-omit-frame-pointer" \
    "-DCMAKE_CXX_FLAGS=$flags -g -fno-omit-frame-pointer" \
    "-DCMAKE_EXE_LINKER_FLAGS=$flags" \
    "-DCMAKE_SHARED_LINKER_FLAGS=$flags" \
    "-DCMAKE_MODULE_LINKER_FLAGS=$flags" >/dev/null

# The product (the VST3 module) and the suite, which links every floor.
nice cmake --build "$build_dir" --target tarnwell_tests R46Tarnwell_VST3

built=$(date +%s)

# The suites by their folders: every test suite named in tests/dsp,
# tests/processor and tests/presets (parameterised ones under any prefix).
suites=$(grep -hoE '^\s*TEST(_F|_P)?\s*\(\s*[A-Za-z0-9_]+' \
            "$root"/tests/dsp/*.cpp "$root"/tests/processor/*.cpp "$root"/tests/presets/*.cpp \
         | sed -E 's/.*\(\s*//' | sort -u | paste -sd '|')
pattern="^([A-Za-z0-9_]+/)?($suites)\\."

unset DISPLAY WAYLAND_DISPLAY
status=0
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "${TARNWELL_SANITIZE_JOBS:-3}" \
    -R "$pattern" -E '^(Host|Xvfb)\.' || status=$?

done_at=$(date +%s)
echo "$kind: build $((built - start)) s, tests $((done_at - built)) s"
exit $status
