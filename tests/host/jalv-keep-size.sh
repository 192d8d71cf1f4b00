#!/usr/bin/env bash
# The built LV2 plug-in's editor in jalv's GTK window, which keeps its size
# when the editor asks for another: after the switch to the compact layout
# the whole compact panel is shown letterboxed (bars of the window's dark
# ground above and below), the switch back is where the user can click it,
# and a window the user enlarges is filled without a bare strip. Runs on its
# own virtual screen and a private JACK server; every wait is bounded and
# waits for what the screen shows.
set -euo pipefail

lv2_dir=$1
uri=urn:brindlewick:r46tarnwell
dark='#1D1F22'

work=$(mktemp -d /tmp/tarnwell-jalv-keep-XXXXXX)
server="tarnwell-keep-$$-$RANDOM"
xvfb_pid="" jackd_pid="" jalv_pid=""

cleanup() {
    for pid in "$jalv_pid" "$jackd_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    exec 3>&- 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $1"
    for log in "$work"/*.log; do echo "--- $(basename "$log")"; tail -20 "$log"; done
    exit 1
}

export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config"
export LV2_PATH="$lv2_dir" JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
mkdir -p "$HOME"

# A screen of its own (no window manager: the window stays where jalv puts it).
for _ in $(seq 1 20); do
    display=":$((300 + RANDOM % 600))"
    [ -e "/tmp/.X11-unix/X${display#:}" ] && continue
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 && break
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
done
[ -n "$xvfb_pid" ] || fail "no virtual screen"

jackd --no-realtime --name "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
timeout 20 jack_wait --wait --timeout 15 --server "$server" >/dev/null 2>&1 || fail "the JACK server did not start"

mkfifo "$work/input"
exec 3<>"$work/input"
jalv.gtk3 -n tarnwell-keep "$uri" <"$work/input" >"$work/jalv.log" 2>&1 &
jalv_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$jalv_pid" 2>/dev/null | head -1) || true
[ -n "$window" ] || fail "jalv showed no window"

shot() { import -window root "$work/shot.png" 2>/dev/null; }
# The distinct colours of an area (WxH+X+Y) of the last shot, one a line.
colours() { convert "$work/shot.png" -crop "$1" +repage -unique-colors txt:- | awk 'NR > 1 { print $3 }'; }
only_dark() { [ "$(colours "$1")" = "$dark" ]; }
drawn() { [ "$(colours "$1" | wc -l)" -gt 20 ]; }

# Waits (bounded) until the screen shows what the named check accepts.
until_shown() {
    local what=$1; shift
    for _ in $(seq 1 60); do
        shot
        "$@" && return 0
        kill -0 "$jalv_pid" 2>/dev/null || fail "jalv exited"
        sleep 0.5
    done
    cp "$work/shot.png" "${TARNWELL_KEEP_SIZE_SHOTS:-$work}/failed.png" 2>/dev/null || true
    fail "$what"
}

# The full layout fills jalv's window (962 x 411 at the design size).
full_fills() { drawn 940x40+0+0 && drawn 940x40+0+360; }
until_shown "the full panel did not fill the window" full_fills

# The layout switch at the top right of the panel: the compact panel
# (962 x 281) lies in the middle of the window that kept 411 px.
xdotool mousemove 894 39 click 1
compact_letterboxed() { only_dark 940x60+0+0 && only_dark 940x60+0+351 && drawn 962x1+0+205 && drawn 20x281+0+65 && drawn 20x281+942+65; }
until_shown "the compact panel is not shown whole in the middle of the kept window" compact_letterboxed

# Its switch back sits 65 px lower now, and is reachable.
xdotool mousemove 894 104 click 1
until_shown "the switch back to the full layout did not bring it back" full_fills

# The user enlarges the window: the full panel (1400 x 598) fills its width,
# between bars of 51 px, with no bare strip at the side.
xdotool windowsize "$window" 1400 700
enlarged_letterboxed() { only_dark 1370x45+0+0 && only_dark 1370x45+0+655 && drawn 20x590+0+55 && drawn 20x590+1380+55; }
until_shown "the enlarged window is not filled by the panel and its bars" enlarged_letterboxed

echo "ok: jalv's kept window shows each layout whole, letterboxed, with the switch reachable"
