#!/usr/bin/env bash
# Runs a command on a virtual screen of its own, as xvfb-run does:
#   on-virtual-screen.sh "SERVER ARGUMENTS" COMMAND [ARGUMENT...]
# Each display is tried by starting a server on it: only one server gets a
# display, and it says so on its -displayfd once it takes connections, so runs
# that start at the same moment, of this suite or of another on the machine,
# never share one (xvfb-run -a's look for a free number can give two of them
# one on a busy machine). The numbers start above those of a desktop, where
# the framework looks when no display is named.
set -euo pipefail

server_arguments=$1
shift
work=$(mktemp -d)
xvfb_pid=""

cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

number=""

for candidate in $(seq 99 599); do
    rm -f "$work/display"
    mkfifo "$work/display"
    # shellcheck disable=SC2086 # the server's arguments are words
    Xvfb ":$candidate" -displayfd 3 $server_arguments -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r number <"$work/display" || true
    [ "$number" = "$candidate" ] && break
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    number=""
done

if [ -z "$number" ]; then
    echo "no virtual screen:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

unset XAUTHORITY
export DISPLAY=":$number"
status=0
"$@" || status=$?
exit "$status"
