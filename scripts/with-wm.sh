#!/usr/bin/env bash
# Runs a command on the current X display under a window manager (openbox),
# as users run the program: windows are placed, focused and activated by the
# window manager, not by the program alone. The window manager starts first
# and ends with the command; the command's exit status is this script's.
#   scripts/with-wm.sh COMMAND [ARGS...]
set -uo pipefail
if ! command -v openbox >/dev/null 2>&1; then
    echo "with-wm.sh: openbox is not installed (scripts/deps.sh installs it)" >&2
    exit 1
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# A window manager announces itself on the root window once it manages it.
for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    sleep 0.1
done
if ! kill -0 "$wm" 2>/dev/null; then
    echo "with-wm.sh: openbox did not start on $DISPLAY" >&2
    exit 1
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
