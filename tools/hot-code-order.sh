#!/usr/bin/env bash
# Writes cmake/hot-code-order.txt: the functions a call of the processor runs
# at a small host block, which the linker then places side by side.
#
# A call at block 16 runs through more code than a core's first-level
# instruction cache holds, so every call fetches most of it again; packed
# together, that code spans fewer pages and streams in order instead of being
# gathered from all over the binary. The list holds every function with code
# run on nine calls in ten or more inside `processBlock` (callgrind, counted
# only within the calls), at defaults first and then with every costly option
# on, widened to each function's other kernel sets and per-processor clones:
# callgrind runs the AVX2 kernels, and every machine must find its own variant
# in the packed range; the widest kernel set's own helpers, which callgrind
# cannot run, are added whole.
#
#   tools/hot-code-order.sh [BENCH]   (default build/bench/tarnwell_bench)
#
# Needs valgrind. Relink after writing (touch a source or delete the
# binaries): the linker reads the list, the build does not track it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-"$root/build/bench/tarnwell_bench"}
out="$root/cmake/hot-code-order.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }

# The processor's entry for a host block, as the symbol table names it.
entry=_ZN15PluginProcessor12processBlockERN4juce11AudioBufferIfEERNS0_10MidiBufferE
settings=(defaults soul_os_look_ahead)
for s in "${settings[@]}"; do
    valgrind --tool=callgrind --demangle=no --dump-instr=yes --compress-strings=no --compress-pos=no \
        --toggle-collect="$entry" \
        --callgrind-out-file="$work/$s.out" "$bench" \
        --benchmark_filter="processBlockSizes/$s/16\$" --benchmark_min_time=1 >/dev/null 2>&1
done

nm --defined-only "$bench" > "$work/symbols"
# The widest kernel set (AVX-512) runs helpers of its own that callgrind, which
# has no AVX-512, never reaches: its object is listed whole.
widest="$(dirname "$bench")/../CMakeFiles/tarnwell_dsp.dir/dsp/WidestEngineKernels.cpp.o"
nm --defined-only "$widest" | awk '$2 ~ /^[tTwW]$/ { print $3 }' > "$work/widest"

python3 - "$work" "$(basename "$bench")" "$out" "$entry" "${settings[@]}" <<'PY'
import re, sys
work, dso, out, entry, settings = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]

symbols = []
for line in open(work + "/symbols"):
    fields = line.split()
    if len(fields) == 3 and fields[1] in "tTwW":
        symbols.append((int(fields[0], 16), fields[2]))
symbols.sort()

kernelSet = re.compile(r"xsimd\d+(avx512f|avx2|sse4_2|sse2|fma3[^E]*)E")
clone = re.compile(r"\.(avx512f|avx2|default|arch_x86_64_v\d|resolver)$")

def family(name):
    return kernelSet.sub("xsimdSETE", clone.sub("", name))

def hotFunctions(path):
    """Functions with an instruction run on at least nine calls in ten."""
    runs = {}
    obj = function = None
    skipNext = False
    for line in open(path):
        if skipNext:
            skipNext = False
        elif line.startswith("ob="):
            obj = line[3:].strip()
        elif line.startswith("fn="):
            function = line[3:].strip()
        elif line.startswith("calls="):
            skipNext = True  # the call's cost line: inclusive, not this function's own
        elif line.startswith("0x") and obj and obj.endswith("/" + dso):
            fields = line.split()
            if len(fields) > 2:
                key = (function, int(fields[0], 16))
                runs[key] = runs.get(key, 0) + int(fields[2])
    # The entry's first instruction runs once a call.
    calls = runs[min(k for k in runs if k[0] == entry)]
    return {family(f) for (f, _), n in runs.items() if n >= 0.9 * calls}

ordered, seen = [], set()
widest = {family(l.strip()) for l in open(work + "/widest")}
for setting in settings:
    hot = hotFunctions("%s/%s.out" % (work, setting))
    if setting == settings[0]:
        hot |= widest
    for _, name in symbols:
        if family(name) in hot and name not in seen:
            seen.add(name)
            ordered.append(name)

with open(out, "w") as f:
    f.write("\n".join(ordered) + "\n")
print("%d functions written to %s" % (len(ordered), out))
PY
