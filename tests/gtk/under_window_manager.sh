#!/usr/bin/env bash
# Runs a command on a display of its own with XFCE's window manager on it, as
# on a user's desktop: the manager frames, places and keeps windows on the
# screen, which a bare X server does not.
#   tests/gtk/under_window_manager.sh COMMAND [ARGS...]
set -euo pipefail
exec 3>&1
log=$(mktemp)
display=$(Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>&1 >"$log" 2>&1 &
  echo $! >"$log.pid")
xvfb=$(cat "$log.pid")
trap 'kill $xvfb $(cat "$log.wm" 2>/dev/null) 2>/dev/null; rm -f "$log" "$log.pid" "$log.wm"' EXIT
export DISPLAY=:$display
dbus-run-session -- sh -c 'echo $$ >"$1"; exec xfwm4 --compositor=off' sh "$log.wm" >>"$log" 2>&1 &
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "under_window_manager: xfwm4 did not start on :$display; it said:" >&2
  cat "$log" >&2
  exit 1
fi
"$@"
