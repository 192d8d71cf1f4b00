#!/usr/bin/env bash
# Runs two builds' benchmarks alternately on one pinned core and prints, per
# benchmark, the ratio new / baseline of the lowest times and the median and
# range of the rounds' ratios (time per frame where a benchmark reports it):
#   bench/compare-builds.sh BASELINE_BENCH NEW_BENCH FILTER [ROUNDS] [CORE] [MIN_TIME]
# On a shared machine only ratios taken this way, in one run, carry meaning;
# say the load (uptime) alongside them.
set -euo pipefail

base=${1:?baseline benchmark binary}
new=${2:?new benchmark binary}
filter=${3:?benchmark filter}
rounds=${4:-5}
core=${5:-5}
min_time=${6:-0.5}
out=$(mktemp -d)

for ((r = 0; r < rounds; ++r)); do
    for which in base new; do
        binary=$base
        [ "$which" = new ] && binary=$new
        taskset -c "$core" "$binary" --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
            --benchmark_format=json >"$out/$which-$r.json" 2>/dev/null
    done
done

python3 - "$out" "$rounds" <<'PY'
import json, sys, statistics
out, rounds = sys.argv[1], int(sys.argv[2])
def load(which, r):
    data = json.load(open(f"{out}/{which}-{r}.json"))
    return {b["name"]: b.get("per_frame", b["real_time"]) for b in data["benchmarks"]}
base = [load("base", r) for r in range(rounds)]
new = [load("new", r) for r in range(rounds)]
print(f"{'benchmark':60} {'lowest base/new':>22} {'ratio':>6} {'median':>7} {'range':>13}")
for name in base[0]:
    if name not in new[0]:
        continue
    b = [x[name] for x in base]; n = [x[name] for x in new]
    ratios = [nn / bb for bb, nn in zip(b, n)]
    scale = 1e9 if min(b) < 1e-3 else 1.0
    print(f"{name:60} {min(b)*scale:10.1f} /{min(n)*scale:10.1f} {min(n)/min(b):6.2f} {statistics.median(ratios):7.2f} {min(ratios):6.2f}-{max(ratios):5.2f}")
PY
rm -rf "$out"
