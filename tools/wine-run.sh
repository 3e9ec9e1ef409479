#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh 64|32 PROGRAM [ARGS...]
# One prefix per bitness, made on first use; an X display (Xvfb) when none is set.
set -euo pipefail
bits=$1; shift

root=${MIREL_WINE_ROOT:-${HOME:-/tmp}/.cache/mirel-wine}
mkdir -p "$root"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEPREFIX="$root/win$bits"
if [ "$bits" = 64 ]; then
  loader=/usr/lib/wine/wine64; export WINEARCH=win64
else
  loader=/usr/lib/wine/wine; export WINEARCH=win32
fi

xvfb_running() {
  local pid
  pid=$(tr -d ' \n' </tmp/.X77-lock 2>/dev/null) && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  (
    flock 8
    if ! xvfb_running; then
      # An Xvfb that was killed leaves its lock and socket behind.
      rm -f /tmp/.X77-lock /tmp/.X11-unix/X77
      # Detached from our output so that no caller waits on its pipe.
      setsid Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 8>&- &
      for _ in $(seq 100); do xvfb_running && [ -e /tmp/.X11-unix/X77 ] && break; sleep 0.1; done
    fi
  ) 8>"$root/lock-display"
fi

(
  flock 9
  if [ ! -f "$WINEPREFIX/.mirel-ready" ]; then
    echo "wine-run: making the $WINEARCH prefix (once per machine)" >&2
    # fd 9 closed: the lock must not live on in Wine's background processes.
    "$loader" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    /usr/lib/wine/wineserver -w 9>&-
    if [ "$bits" = 64 ]; then
      # A virtual desktop: windows then need no round trips to an X window
      # manager (Xvfb has none, and Wine waits for one on every hidden
      # window). Not for 32-bit Wine: its desktop process crashes under qemu.
      cat >>"$WINEPREFIX/user.reg" <<'REG'

[Software\\Wine\\Explorer] 1700000000
"Desktop"="Default"

[Software\\Wine\\Explorer\\Desktops] 1700000000
"Default"="1024x768"
REG
    fi
    # The prefix is ours, made once: Wine must not re-make it when its own
    # files change (minutes under qemu, in the middle of a test run).
    echo disable >"$WINEPREFIX/.update-timestamp"
    touch "$WINEPREFIX/.mirel-ready"
  fi
) 9>"$root/lock-$bits"

# One persistent server per prefix, started apart from our output so that it
# never holds the caller's pipes. When it is new, Wine starts its session
# (wineboot --init: services, the desktop) with the first program, and under
# qemu that takes minutes, longer than programs wait for it: windows made
# meanwhile can fail. So a new session is started with a program of no
# interest, and its start-up is waited for.
if setsid /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1; then
  "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  for _ in $(seq 1200); do
    pgrep -f "$loader C:.windows.system32.wineboot.exe" >/dev/null || break
    sleep 1
  done
fi

# Wine's background processes (services, the desktop) inherit the program's
# output; through a file they cannot keep a caller such as ctest waiting on a
# pipe after the program has ended.
output=$(mktemp)
status=0
"$loader" "$@" </dev/null >"$output" 2>&1 || status=$?
cat "$output"
rm -f "$output"
exit $status
