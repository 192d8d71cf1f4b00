#!/usr/bin/env bash
# Fuzzes one reader entry for a number of minutes:
#   tools/fuzz.sh state 30      (the state envelope and its XML)
#   tools/fuzz.sh settings 30   (the browser's settings file, written back by a star)
#   tools/fuzz.sh names 30      (file names of any bytes: listing, star, Trash)
# Builds the targets with clang, libFuzzer and the address and undefined-
# behaviour sanitizers in build-fuzz/ (or $TARNWELL_FUZZ_BUILD_DIR), starts from
# the seed corpus in fuzz/corpus/<target>/ and keeps what it finds in the build
# folder's corpus-<target>/ (the repository keeps only the small seeds). Inputs
# that fail are written to fuzz/crashes/<target>/; keep each one there (the
# replay test runs them all) once the reader is mended.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?"usage: tools/fuzz.sh state|settings|names minutes [extra libFuzzer flags]"}
minutes=${2:?"usage: tools/fuzz.sh state|settings|names minutes [extra libFuzzer flags]"}
shift 2

case "$target" in
    state) binary=StateFuzzer ;;
    settings) binary=SettingsFuzzer ;;
    names) binary=NamesFuzzer ;;
    *) echo "unknown target: $target (state, settings or names)" >&2; exit 2 ;;
esac

packages=(clang libclang-rt-14-dev libexpat1-dev juce-modules-source cmake ninja-build)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build_dir=${TARNWELL_FUZZ_BUILD_DIR:-"$root/build-fuzz"}
export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$root"

cmake -S "$root/fuzz" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build_dir" -j3 --target "$binary"

seeds="$root/fuzz/corpus/$target"
corpus="$build_dir/corpus-$target"
crashes="$root/fuzz/crashes/$target"
mkdir -p "$corpus" "$crashes"

# The entries that act on files do so in a home of the fuzzer's own: its
# settings, its presets and its Trash never touch the user's. A tmpfs there
# ($TARNWELL_FUZZ_HOME, /dev/shm for one) spares every write its flush to disk.
fuzz_home=${TARNWELL_FUZZ_HOME:-"$build_dir/home-$target"}
export HOME="$fuzz_home" XDG_DATA_HOME="$fuzz_home/share" XDG_CONFIG_HOME="$fuzz_home/config"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

# libFuzzer's time limits count whole seconds: a second fails an input as a
# hang; the replay test's report gives the slowest input of the corpus.
exec "$build_dir/$binary" "$corpus" "$seeds" \
    -max_total_time=$((minutes * 60)) -timeout=1 \
    -max_len=131072 -rss_limit_mb=2048 \
    -dict="$root/fuzz/xml.dict" -artifact_prefix="$crashes/" -print_final_stats=1 "$@"
