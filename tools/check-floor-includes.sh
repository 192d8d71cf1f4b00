#!/usr/bin/env bash
# Checks that every include of a product header runs from a floor to itself or
# a floor below it, that the floors that draw nothing (the signal path, the
# preset files and the processor) include no framework GUI module themselves,
# that the preset files' floor includes no audio module, and that above presets/ only source files include its headers, so that a
# change to presets/ rebuilds only the files that use it themselves, and that
# no files include each other in a circle.
#
#   tools/check-floor-includes.sh <source root> <floors, lowest first...>
#
# Prints each include that breaks a rule and fails when there is any.
set -euo pipefail

root=$1
shift
floors=("$@")
drawNothing=(dsp presets processor)

status=0

for ((i = 0; i < ${#floors[@]}; ++i)); do
    floor=${floors[$i]}
    above=("${floors[@]:i+1}")

    if [ ${#above[@]} -gt 0 ]; then
        pattern=$(IFS='|'; echo "${above[*]}")
        if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($pattern)/" \
                --include="*.h" --include="*.cpp" -r "$root/$floor"; then
            echo "^ $floor/ includes a floor above it (floors, lowest first: ${floors[*]})"
            status=1
        fi
    fi

    if [[ " ${drawNothing[*]} " == *" $floor "* ]]; then
        if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]juce_gui_" \
                --include="*.h" --include="*.cpp" -r "$root/$floor"; then
            echo "^ $floor/ draws nothing: it includes no framework GUI module"
            status=1
        fi
    fi
done

# The preset files are bytes on disk: their floor reads and writes the state
# envelope itself and needs no module of the audio path.
if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]juce_(audio|dsp)" \
        --include="*.h" --include="*.cpp" -r "$root/presets"; then
    echo "^ presets/ handles files only: it includes no framework audio module"
    status=1
fi

for ((i = 0; i < ${#floors[@]}; ++i)); do
    [ "${floors[$i]}" = presets ] || continue

    for floor in "${floors[@]:i+1}"; do
        if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]presets/" --include="*.h" -r "$root/$floor"; then
            echo "^ a header of $floor/ includes presets/: include it in the source file that uses it"
            status=1
        fi
    done
done

# No circle of includes between files: headers that include each other, by
# any number of steps, are one job split over files that cannot be read apart.
if ! python3 - "$root" "${floors[@]}" <<'PY'
import os, re, sys

root, floors = sys.argv[1], sys.argv[2:]
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
edges = {}

for floor in floors:
    for folder, _, names in os.walk(os.path.join(root, floor)):
        for name in names:
            if name.endswith((".h", ".cpp")):
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), errors="replace") as f:
                    edges[path] = [i for i in include.findall(f.read()) if os.path.isfile(os.path.join(root, i))]

state, stack, circles = {}, [], []

def visit(node):
    state[node] = "open"
    stack.append(node)
    for target in edges.get(node, []):
        if state.get(target) == "open":
            circles.append(stack[stack.index(target):] + [target])
        elif target not in state:
            visit(target)
    stack.pop()
    state[node] = "done"

for node in sorted(edges):
    if node not in state:
        visit(node)

for circle in circles:
    print("include circle: " + " -> ".join(circle))

sys.exit(1 if circles else 0)
PY
then
    echo "^ files that include each other"
    status=1
fi

[ $status -eq 0 ] && echo "Includes run downward through: ${floors[*]}, without circles"
exit $status
