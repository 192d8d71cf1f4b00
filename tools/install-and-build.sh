#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages (only what is
# missing), then configures and builds everything in Release.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}

packages=(
    g++ lld cmake ninja-build pkg-config ccache clang-format universal-ctags
    juce-modules-source zlib1g-dev libexpat1-dev
    libgtest-dev libbenchmark-dev libxsimd-dev
    libfontconfig-dev libfribidi-dev fonts-dejavu-core fonts-wqy-microhei fonts-droid-fallback fonts-symbola
    fonts-nanum fonts-tlwg-garuda-ttf fonts-lohit-deva xvfb xauth imagemagick xdotool x11-utils libglib2.0-bin
    lilv-utils lv2-dev sordi jalv jackd2 libjack-jackd2-dev
    e2fsprogs mount
    weasyprint python3-markdown fonts-ipaexfont-gothic poppler-utils desktop-file-utils dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir"
