#!/usr/bin/env bash
# The Standalone application started over its own settings file holding what
# the framework's reader never returns from, what it crashes on, and a value
# its writer would parse again: each time the window shows, the file is set
# aside under a name that says so, and the application quits when asked. In a
# folder on a read-only disk, where it cannot be set aside, the window shows
# all the same and the file stays as it was.
#   standalone-hostile-settings.sh STANDALONE
set -euo pipefail

standalone=$1
on_virtual_screen="$(cd "$(dirname "$0")/../.." && pwd)/tools/on-virtual-screen.sh"
home=$(mktemp -d)
trap 'umount -l "$home/.config" 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config"
settings="$home/.config/R46 Tarnwell.settings"
aside="$home/.config/R46 Tarnwell (unreadable).settings"
mkdir -p "$home/.config"

# True when the window showed and the application then quit when asked.
starts_and_quits() {
    "$on_virtual_screen" "-screen 0 1280x1024x24" bash -c '
        "$1" >/dev/null 2>&1 & app=$!
        until win=$(xdotool search --onlyvisible --name "^R46 Tarnwell$" 2>/dev/null | head -1) && [ -n "$win" ]; do
            kill -0 "$app" 2>/dev/null || exit 1
            sleep 0.05
        done
        kill -INT "$app"
        wait "$app" 2>/dev/null || true
    ' _ "$standalone"
}

failures=0

run_case() {
    local name=$1
    rm -f "$settings" "$aside"
    python3 -c "import sys; sys.stdout.write($2)" > "$settings"
    local original
    original=$(sha256sum < "$settings")

    if ! starts_and_quits; then
        echo "FAIL $name: no window, or the application ended on its own"
        failures=$((failures + 1))
    elif [ ! -f "$aside" ] || [ "$(sha256sum < "$aside")" != "$original" ]; then
        echo "FAIL $name: the file was not set aside whole"
        failures=$((failures + 1))
    else
        echo "ok $name"
    fi
}

# Each case's bytes as a Python expression.
run_case "processing instruction in the text" "'<PROPERTIES>a<?x?>b</PROPERTIES>'"
run_case "300,000 nested elements" "'<PROPERTIES>' + '<a>' * 300000 + '</a>' * 300000 + '</PROPERTIES>'"
run_case "a value of escaped XML" "'<PROPERTIES><VALUE name=\"note\" val=\"&lt;a&gt;t&lt;?p?&gt;u&lt;/a&gt;\"/></PROPERTIES>'"

# The same bytes on a read-only disk (mounting takes root, as CI has).
run_read_only_case() {
    local name=$1
    if ! mount -t tmpfs tarnwell-test "$home/.config" 2>/dev/null; then
        echo "skip $name: a read-only disk could not be mounted"
        return
    fi
    python3 -c "import sys; sys.stdout.buffer.write($2)" > "$settings"
    local original
    original=$(sha256sum < "$settings")
    mount -o remount,ro "$home/.config"

    if ! starts_and_quits; then
        echo "FAIL $name: no window, or the application ended on its own"
        failures=$((failures + 1))
    elif [ "$(sha256sum < "$settings")" != "$original" ] || [ -e "$aside" ]; then
        echo "FAIL $name: the file changed, or something was written beside it"
        failures=$((failures + 1))
    else
        echo "ok $name"
    fi

    umount -l "$home/.config"
}

run_read_only_case "read-only: processing instruction in the text" "b'<PROPERTIES>a<?x?>b</PROPERTIES>'"
run_read_only_case "read-only: the framework's binary form, a key no UTF-8" \
    "b'PROP' + (1).to_bytes(4, 'little') + b'\\xc1\\xbf' * 60 + b'\\0' + b'1\\0'"

exit $failures
