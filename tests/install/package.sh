#!/usr/bin/env bash
# Makes the Debian package of the build, unpacks it with dpkg-deb and checks
# what a user installs: every file in its place, a valid desktop entry and its
# icons, the six user guides with their fonts embedded, dependencies that
# cover every library the binaries link or open, and the unpacked plug-ins
# loaded by Debian's LV2 tools and by the host tests, the user guides opened
# through the window menu from the unpacked tree.
set -euo pipefail

build_dir=$1
host_tests=$2
unit_tests=$3
lv2_inspect=$4

work=$(mktemp -d /tmp/tarnwell-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"

failures=0
check() {
    local description=$1; shift
    if "$@"; then echo "ok: $description"; else echo "FAILED: $description"; failures=$((failures + 1)); fi
}

if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack could not make the package"
    exit 1
fi

deb=$(find "$work/out" -maxdepth 1 -name '*.deb' | head -n 1)
check "one package, named by Debian's rule" bash -c '[[ "$(basename "$1")" =~ ^r46-tarnwell_[0-9.]+_amd64\.deb$ ]]' _ "$deb"

root="$work/root"
dpkg-deb -x "$deb" "$root"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"

lv2="$root/usr/lib/lv2/R46 Tarnwell.lv2"
vst3="$root/usr/lib/vst3/R46 Tarnwell.vst3"
guides="$root/usr/share/Brindlewick/R46 Tarnwell/User Guides"
doc="$root/usr/share/doc/r46-tarnwell"

check "the LV2 bundle in lib/lv2" test -f "$lv2/manifest.ttl" -a -f "$lv2/libR46 Tarnwell.so"
check "the VST3 bundle in lib/vst3" test -f "$vst3/Contents/x86_64-linux/R46 Tarnwell.so"
check "the Standalone in bin" test -x "$root/usr/bin/r46-tarnwell"
check "the README and the licence texts in share/doc" \
    test -f "$doc/README.md" -a -f "$doc/copyright" -a -f "$doc/copyright.juce-modules-source"

desktop="$root/usr/share/applications/r46-tarnwell.desktop"
check "a desktop entry that desktop-file-validate accepts" desktop-file-validate "$desktop"
check "the entry starts the installed Standalone" \
    test -x "$root/usr/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 24 32 48 64 128 256 512; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    check "the ${size}px icon is ${size} x ${size}" \
        bash -c '[ "$(identify -format "%w x %h" "$1" 2>/dev/null)" = "$2 x $2" ]' _ "$png" "$size"
done

declare -A marker=([EN]="User Guide" [DE]="Benutzerhandbuch" [JA]="ユーザーガイド")
for language in EN DE JA; do
    for edition in "" _D; do
        guide="$guides/R46 Tarnwell User Guide-$language$edition.pdf"
        check "guide $language$edition is a PDF in its language" \
            bash -c 'pdftotext -l 1 "$1" - 2>/dev/null | grep -q "$2"' _ "$guide" "${marker[$language]}"
        check "guide $language$edition embeds every font it uses" \
            bash -c 'pdffonts "$1" | tail -n +3 | awk "{ if (\$(NF-4) != \"yes\") bad = 1 } END { exit bad }"' _ "$guide"
    done
done

# Every library the binaries link, and every one the framework opens at run
# time, must come from a package the package depends on (JACK: recommends).
needs=$(for elf in "$lv2/libR46 Tarnwell.so" "$vst3/Contents/x86_64-linux/R46 Tarnwell.so" "$root/usr/bin/r46-tarnwell"; do
            readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
            strings -a "$elf" | grep -E '^lib[A-Za-z0-9_+-]+\.so\.[0-9]+$'
        done | sort -u)
declared=" $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends $recommends") "
# dpkg knows a library by the path its package ships it at: /lib or /usr/lib.
owner_of() {
    local path resolved
    path=$(ldconfig -p | awk -v l="$1" '$1 == l && /x86-64/ { print $NF; exit }')
    [ -n "$path" ] || return 0
    resolved=$(readlink -f "$path")
    for candidate in "$path" "$resolved" "${resolved#/usr}" "/usr$path"; do
        if dpkg -S "$candidate" >"$work/owner" 2>/dev/null; then
            head -n 1 "$work/owner" | cut -d: -f1
            return 0
        fi
    done
}
for lib in $needs; do
    owner=$(owner_of "$lib")
    check "$lib comes from a declared package (${owner:-not found})" \
        bash -c '[ -n "$1" ] && [[ "$2" == *" $1 "* ]]' _ "$owner" "$declared"
done

# The unpacked plug-ins, as hosts find them.
check "lv2ls and lv2info on the unpacked bundle" bash "$lv2_inspect" "$root/usr/lib/lv2"
check "the host tests load the unpacked VST3 and LV2 bundles" \
    env TARNWELL_HOST_VST3_BUNDLE="$vst3" TARNWELL_HOST_LV2_BUNDLE="$lv2" \
        "$host_tests" --gtest_filter='-Formats/EditorHosting.*' --gtest_brief=1
check "each user guide of the window menu opens from the unpacked tree" \
    env TARNWELL_INSTALLED_SHARE="$root/usr/share" "$unit_tests" --gtest_filter='InstalledTree.*' --gtest_brief=1

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
