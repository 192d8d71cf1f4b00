#!/usr/bin/env bash
# Asks Debian's LV2 tools what a host learns from the built bundle: lv2ls
# finds the plug-in, lv2info describes its ports, and the bundle's data lists
# the 34 parameters in host order with their names. sord_validate checks the
# whole description against the LV2 standard's own vocabularies.
set -euo pipefail

lv2_dir=$1
uri=urn:brindlewick:r46tarnwell
bundle="$lv2_dir/R46 Tarnwell.lv2"

# lilv learns the names of plug-in classes from the LV2 standard's own
# bundle: it joins ours in a private path (it holds no plug-ins).
spec_dir=$(mktemp -d)
trap 'rm -rf "$spec_dir"' EXIT
for d in /usr/lib/lv2 /usr/lib/x86_64-linux-gnu/lv2 /usr/local/lib/lv2; do
    if [ -d "$d/core.lv2" ]; then ln -s "$d/core.lv2" "$spec_dir/core.lv2"; break; fi
done
export LV2_PATH="$lv2_dir:$spec_dir"

failures=0
check() {
    local description=$1; shift
    if "$@"; then echo "ok: $description"; else echo "FAILED: $description"; failures=$((failures + 1)); fi
}

listed=$(lv2ls)
check "lv2ls lists exactly the plug-in" test "$listed" = "$uri"

info=$(lv2info "$uri")
count() { grep -c -- "$1" <<<"$info" || true; }
field() { grep -E "^\s*$1:" <<<"$info" | head -n 1 | sed -E "s/^\s*$1:\s*//"; }

check "name" test "$(field Name)" = "R46 Tarnwell"
check "author" test "$(field Author)" = "Brindlewick"
check "filed as a compressor" test "$(field Class)" = "Compressor Plugin"
check "the maker's homepage is the about box's address" test "$(field 'Author Homepage')" = "https://brindlewick.example"
check "no e-mail entry" test -z "$(field 'Author Email')"
check "no empty links in the description" bash -c '! grep -q "<>" "$1"' _ "$bundle/dsp.ttl"
check "main and side-chain inputs: four audio inputs" \
    test "$(grep -A1 'lv2core#AudioPort' <<<"$info" | grep -c 'lv2core#InputPort')" -eq 4
check "two audio outputs" test "$(grep -A1 'lv2core#AudioPort' <<<"$info" | grep -c 'lv2core#OutputPort')" -eq 2
check "reports its latency" grep -q "Has latency:\s*yes" <<<"$info"
check "host bypass through the enabled port" test "$(count 'lv2core#enabled')" -eq 1
check "keeps its state through the state interface" grep -q "ext/state#interface" <<<"$info"

expected="InfoDump|Bypass|Phase Flip|OS SW|OS Type|SC SW|LookAhead SW|RatioFeel|ScHpfFeel|OverDrive|Threshold|Attack|Release|Knee|Ratio|Dynamics|TX IN|Out|Bias|Mix|Makeup|Sc/HPF|PSI|link|link Step SW|Soul|Lmt ModeSW.|Limiter Threshold|Limiter Rls|Hiss SW|Hammer|Rl&Atk Step SW|Sub SW|CLP Knee"

# The label of every parameter the bundle declares, in the order declared.
declared=$(awk '/a lv2:Parameter/ { inParameter = 1 }
                inParameter && /rdfs:label/ { sub(/^[^"]*"/, ""); sub(/".*$/, ""); print; inParameter = 0 }' \
               "$bundle/dsp.ttl" | paste -sd '|' -)
check "34 parameters in host order with their names" test "$declared" = "$expected"

# The one program is declared as a preset, and hosts list presets by label.
presets=$(awk '/a pset:Preset/ { inPreset = 1 }
               inPreset && /rdfs:label/ { sub(/^[^"]*"/, ""); sub(/".*$/, ""); print; inPreset = 0 }' \
              "$bundle/manifest.ttl" | paste -sd '|' -)
check "one preset, named Default" test "$presets" = "Default"

# The LV2 standard's own vocabularies (the bundles that define the standard and the
# schemas bundle it ships), with the bundle's files: other plug-ins installed
# on the machine are not ours to judge, and their descriptions stay out.
spec_files=()
for d in /usr/lib/lv2 /usr/lib/x86_64-linux-gnu/lv2 /usr/local/lib/lv2; do
    if [ -d "$d/core.lv2" ]; then
        for b in "$d"/*.lv2; do
            if [ "$(basename "$b")" = schemas.lv2 ] ||
                { grep -Eq '^<http://lv2plug\.in/ns/[^>]*>' "$b/manifest.ttl" 2>/dev/null &&
                    grep -q 'a lv2:Specification' "$b/manifest.ttl"; }; then
                while IFS= read -r -d '' f; do spec_files+=("$f"); done < <(find "$b" -name '*.ttl' -print0)
            fi
        done
        break
    fi
done
validation=$(sord_validate "${spec_files[@]}" "$bundle"/*.ttl 2>&1 || true)
check "the description is valid LV2: $(grep -c '^error' <<<"$validation" || true) error(s)" \
    bash -c '! grep -q "^error" <<<"$1" && grep -q "^Found 0 errors" <<<"$1"' _ "$validation"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
