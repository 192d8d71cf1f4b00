#!/usr/bin/env bash
# Fails when a C++ source of ours differs from the house style in .clang-format.
# Skipped (exit 0 with a word) where clang-format is not installed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed: formatting not checked"
    exit 0
fi

mapfile -t files < <(git ls-files -- '*.h' '*.cpp' 2>/dev/null \
                     || find platform resources dsp presets processor look browser editor tests bench tools fuzz \
                            -name '*.h' -o -name '*.cpp' 2>/dev/null)

clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files follow .clang-format"
