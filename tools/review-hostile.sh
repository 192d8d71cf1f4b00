#!/usr/bin/env bash
# Starts the Standalone on a virtual screen over a presets folder full of
# hostile files (every kind the reader refuses, at the top level and in a
# sub-folder, a FIFO, a socket and a folder named like presets, seven folders
# that all link to one another and back to the root, a damaged browser
# settings file) and photographs it into build/review/hostile/: at 1 s, with
# the browser open, after a click on a hostile preset (the failed-load box),
# and a second start whose saved state holds hostile XML. Lists the files and
# checks that every hostile file kept its bytes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TARNWELL_BUILD_DIR:-"$root/build"}
out="$build_dir/review/hostile"
standalone="$build_dir/R46Tarnwell_artefacts/Release/Standalone/R46 Tarnwell"

mkdir -p "$out"
rm -f "$out"/*.png
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
presets="$home/share/Brindlewick/R46 Tarnwell/Presets"

python3 - "$presets" "$home" "$root/fuzz/corpus/state" <<'PY'
import os, socket, struct, sys
presets, home, seeds = sys.argv[1:4]
os.makedirs(presets + "/Downloads")

def envelope(text, length=None):
    text = text if isinstance(text, bytes) else text.encode()
    body = text + b"\0"
    return struct.pack("<Ii", 0x21324356, len(body) if length is None else length) + body

good = b'<R46><PARAM id="tq_r46_threshold_sldr" value="-12"/><EXTRA id="tq_r46_version" value="0"/></R46>'
cases = {
    "Hostile 01 text PI text": envelope("<R46>a<?p x?>b</R46>"),
    "Hostile 02 text before children": envelope('<R46>text<EXTRA id="x"><a/></EXTRA></R46>'),
    "Hostile 03 nesting 100": envelope("<R46>" + "<a>" * 100 + "</a>" * 100 + "</R46>"),
    "Hostile 04 nesting 100000": envelope("<R46>" + "<a>" * 100000 + "</a>" * 100000 + "</R46>"),
    "Hostile 05 invalid UTF-8 text": envelope(b"<R46>\xff\xfe\xc3</R46>"),
    "Hostile 06 invalid UTF-8 attribute": envelope(b'<R46><PARAM id="tq_r46_threshold_sldr" value="\xc3\x28\xa0"/></R46>'),
    "Hostile 07 nested entities": envelope('<!DOCTYPE R46 [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">'
                                           '<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]><R46><PARAM id="tq_r46_threshold_sldr" value="&c;"/></R46>'),
    "Hostile 08 size larger": struct.pack("<Ii", 0x21324356, len(good) + 1000) + good,
    "Hostile 09 size smaller": struct.pack("<Ii", 0x21324356, 20) + good,
    "Hostile 10 size negative": struct.pack("<Ii", 0x21324356, -5) + good,
    "Hostile 11 truncated": envelope(good)[:50],
    "Hostile 12 zero bytes": b"",
    "Hostile 13 attribute 1 MiB": envelope('<R46><PARAM id="tq_r46_threshold_sldr" value="' + "7" * (1 << 20) + '"/></R46>'),
    "Hostile 14 100000 attributes": envelope("<R46><EXTRA" + "".join(' a%d="1"' % i for i in range(100000)) + "/></R46>"),
    "Hostile 15 NUL inside": envelope(b'<R46><PARAM id="tq_r46_threshold_sldr"\0 value="-12"/></R46>'),
    "Hostile 16 UTF-16 BOM": struct.pack("<Ii", 0x21324356, 200) + b"\xff\xfe" + good.decode().encode("utf-16-le"),
}
for name, data in cases.items():
    for folder in (presets, presets + "/Downloads"):
        with open(folder + "/" + name + ".R46Preset", "wb") as f:
            f.write(data)

for name, seed in (("Good Kick", "edited-state"), ("Good Pad", "default-preset")):
    with open(seeds + "/" + seed, "rb") as f, open(presets + "/" + name + ".R46Preset", "wb") as g:
        g.write(f.read())

for folder in (presets, presets + "/Downloads"):
    os.mkfifo(folder + "/x FIFO.R46Preset")
    os.mkdir(folder + "/x folder.R46Preset")
    s = socket.socket(socket.AF_UNIX)
    s.bind(folder + "/x socket.R46Preset")
    s.close()

names = ["F%d" % i for i in range(1, 8)]
for n in names:
    os.mkdir(presets + "/" + n)
for a in names:
    for b in names:
        if a != b:
            os.symlink(presets + "/" + b, presets + "/" + a + "/to " + b)
    os.symlink(presets, presets + "/" + a + "/to root")

os.makedirs(home + "/.config/Brindlewick")
with open(home + "/.config/Brindlewick/R46 Tarnwell_Presets.settings", "wb") as f:
    f.write(b'<PROPERTIES>a<?p x?>b<VALUE name="favoritePresets" val="x"/></PROPERTIES>')

# The Standalone's own saved state, holding a hostile state.
def juce_base64(data):
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return str(len(data)) + "." + "".join(table[(bits >> (6 * i)) & 63] for i in range(count))

os.makedirs(home + "/.config", exist_ok=True)
with open(home + "/hostile-state.settings", "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="filterState" val="%s"/>\n</PROPERTIES>\n'
            % juce_base64(cases["Hostile 01 text PI text"]))
PY

sums() { (cd "$presets" && find . -name 'Hostile*' -type f -exec md5sum {} + | sort); }
before=$(sums)

run() {
    HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" \
        timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$1" _ "$standalone" "$out" >/dev/null 2>&1 || true
}

# First start: the window at 1 s, the browser, a click on a hostile preset.
run '
    "$1" & app=$!
    sleep 1; import -window root "$2/1-window-at-1s.png"
    sleep 3; xdotool mousemove 641 237 click 1
    sleep 2; import -window root "$2/2-browser.png"
    xdotool mousemove 720 299 click 1
    sleep 2; import -window root "$2/3-click-on-hostile.png"
    xdotool key Return; sleep 1
    xdotool mousemove 1107 182 click 1; sleep 3
    kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true'

# Second start from a saved Standalone state that holds hostile XML.
cp "$home/hostile-state.settings" "$home/.config/R46 Tarnwell.settings"
run '
    "$1" & app=$!
    sleep 1; import -window root "$2/4-hostile-saved-state-at-1s.png"
    sleep 2; kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true'

after=$(sums)
ls -la "$presets" "$presets/Downloads" "$presets/F1"
ls "$out"
if [ "$before" == "$after" ]; then echo "every hostile file kept its bytes"; else echo "HOSTILE FILES CHANGED"; exit 1; fi
