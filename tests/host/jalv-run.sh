#!/usr/bin/env bash
# Runs the built LV2 plug-in in jalv on a JACK server with the dummy backend:
# the plug-in must instantiate, register its ports, run for a moment and shut
# down cleanly. Every step is bounded in time; the server is private to this
# run and always stopped.
set -euo pipefail

lv2_dir=$1
uri=urn:brindlewick:r46tarnwell
client=tarnwell-jalv

work=$(mktemp -d /tmp/tarnwell-jalv-XXXXXX)
server="tarnwell-$$-$RANDOM"
jackd_pid=""
jalv_pid=""

cleanup() {
    [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null || true
    [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null || true
    exec 3>&- 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $1"
    for log in "$work"/*.log; do echo "--- $(basename "$log")"; cat "$log"; done
    exit 1
}

# The plug-in writes its presets under the user's data folder: keep them here.
export HOME="$work/home" XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config"
export LV2_PATH="$lv2_dir" JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
mkdir -p "$HOME"

jackd --no-realtime --name "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
timeout 20 jack_wait --wait --timeout 15 --server "$server" >"$work/jack_wait.log" 2>&1 || fail "the JACK server did not start"

# jalv reads commands from its input and quits at its end: hold it open.
mkfifo "$work/input"
exec 3<>"$work/input"
jalv -x -n "$client" "$uri" <"$work/input" >"$work/jalv.log" 2>&1 &
jalv_pid=$!

ports=""
for _ in $(seq 1 100); do
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv exited early"
    ports=$(timeout 5 jack_lsp --server "$server" 2>/dev/null | grep "^$client:" || true)
    [ "$(wc -l <<<"$ports")" -ge 6 ] && break
    sleep 0.2
done

for port in audio_in_1 audio_in_2 audio_in_3 audio_in_4 audio_out_1 audio_out_2; do
    grep -qx "$client:$port" <<<"$ports" || fail "port $port was not registered"
done

# Feed it the dummy capture and let it run a few hundred blocks.
timeout 5 jack_connect --server "$server" system:capture_1 "$client:audio_in_1" || fail "could not connect the input"
timeout 5 jack_connect --server "$server" "$client:audio_out_1" system:playback_1 || fail "could not connect the output"
sleep 1

kill -0 "$jalv_pid" 2>/dev/null || fail "jalv stopped while running"
kill -INT "$jalv_pid"
status=0
timeout 20 tail --pid="$jalv_pid" -f /dev/null || fail "jalv did not stop"
wait "$jalv_pid" || status=$?
jalv_pid=""
[ "$status" -eq 0 ] || fail "jalv exited with status $status"

grep -q "Plugin:\s*$uri" "$work/jalv.log" || fail "jalv did not load the plug-in"
echo "ok: jalv ran the plug-in on the dummy backend"
