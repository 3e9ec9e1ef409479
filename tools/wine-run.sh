#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh 64|32 PROGRAM [ARGS...]
# One 64-bit prefix under MIREL_WINE_ROOT (default ~/.cache/mirel-wine), made
# on first use; an X display (Xvfb :77) when none is set.
#
# 32-bit programs run in the same prefix with Wine's 32-bit loader, as a
# 32-bit file manager runs on 64-bit Windows (WoW64). This kernel runs no
# 32-bit x86 code, so each 32-bit process goes through qemu and takes a
# minute to start; the prefix and its services stay native.
set -euo pipefail
bits=$1; shift

root=${MIREL_WINE_ROOT:-${HOME:-/tmp}/.cache/mirel-wine}
mkdir -p "$root"
# No debugger: a crashing program ends instead of leaving winedbg behind.
# Wine's messages are off unless MIREL_WINEDEBUG asks for some (the
# preparation does, to show why a program cannot start).
export WINEDEBUG=${MIREL_WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d"
export WINEPREFIX="$root/win64" WINEARCH=win64
wineserver=/usr/lib/wine/wineserver
# The prefix and its session are made and started by the 64-bit loader.
wine64=/usr/lib/wine/wine64
if [ "$bits" = 32 ]; then loader=/usr/lib/wine/wine; else loader=$wine64; fi
# Wine maps its shared user data and first thread block at fixed low
# addresses of the 32-bit space. Without a reservation qemu takes the guest's
# addresses from the host's mmap, and a newer host kernel (7.x) may already
# have placed qemu's own mappings there: every 32-bit process then dies at
# once ("failed to map the shared user data: c0000018"). Reserving the
# guest's space up front, as newer qemu releases do by default, leaves Wine
# those addresses; the top 144 MiB stay free for qemu itself. Set for 64-bit
# runs too: making the prefix starts 32-bit programs of its own (the WoW64
# half, syswow64), and without it they may die and leave that half empty.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xf7000000}
# Bounds for the one-time steps, so that a machine where they hang fails
# instead of waiting for CI's limit.
limit_prefix=2400 limit_session=1200

say() { echo "wine-run: $*" >&2; }

xvfb_running() {
  local pid
  [ -e /tmp/.X77-lock ] || return 1
  pid=$(tr -d ' \n' </tmp/.X77-lock) && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

start_display() {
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
}

# Ends this prefix's server and with it every Wine process of the prefix.
stop_server() {
  "$wineserver" -k >/dev/null 2>&1 || true
  timeout 120 "$wineserver" -w >/dev/null 2>&1 || true
}

# Wine's session start (wineboot --init: the registry, services, devices)
# runs in the background of the first program; programs wait for it at most
# 5 minutes, and under qemu it takes longer. Waits until no wineboot of this
# prefix runs, for at most `limit` seconds.
wait_for_wineboot() {
  local limit=$1 pid
  for _ in $(seq "$limit"); do
    local busy=
    for pid in $(pgrep -f 'wineboot\.exe' || true); do
      grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && busy=1
    done
    [ -z "$busy" ] && return 0
    sleep 1
  done
  say "Wine's session start did not end within $limit s"
  return 1
}

make_prefix() {
  say "making the Wine prefix (once per machine, 2-5 minutes)"
  stop_server
  rm -rf "$WINEPREFIX"
  timeout "$limit_prefix" "$wine64" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
  wait_for_wineboot "$limit_prefix" || true
  # Its services would idle on until the server ends; end it ourselves, so
  # that the registry is written out now.
  stop_server
  if [ ! -s "$WINEPREFIX/system.reg" ] || [ ! -s "$WINEPREFIX/user.reg" ]; then
    say "making the prefix failed"
    return 1
  fi
  if [ ! -s "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    say "making the prefix left its 32-bit half (syswow64) empty: 32-bit programs could not start"
    return 1
  fi
  # A virtual desktop: windows then need no round trips to an X window
  # manager (Xvfb has none, and Wine waits for one on every hidden window).
  cat >>"$WINEPREFIX/user.reg" <<'REG'

[Software\\Wine\\Explorer] 1700000000
"Desktop"="Default"

[Software\\Wine\\Explorer\\Desktops] 1700000000
"Default"="1024x768"
REG
  # The prefix is ours, made once: Wine must not re-make it when its own
  # files change (minutes under qemu, in the middle of a test run).
  echo disable >"$WINEPREFIX/.update-timestamp"
}

# One persistent server per prefix, started apart from our output so that
# it never holds the caller's pipes. A new server means a new session, which
# is started with a program of no interest and waited for; the prefix counts
# as ready once a program has run in it.
start_session() {
  setsid "$wineserver" -p </dev/null >/dev/null 2>&1 9>&- || return 0  # already running
  [ -f "$WINEPREFIX/.mirel-ready" ] || say "starting the Wine session (a few seconds)"
  local status=0
  timeout "$limit_session" "$wine64" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || status=$?
  wait_for_wineboot "$limit_session" || status=1
  if [ $status != 0 ]; then
    say "the prefix runs no program (status $status)"
    stop_server
    rm -f "$WINEPREFIX/.mirel-ready"
    return 1
  fi
  touch "$WINEPREFIX/.mirel-ready"
}

[ -n "${DISPLAY:-}" ] || start_display
(
  flock 9
  if [ ! -f "$WINEPREFIX/.mirel-ready" ]; then make_prefix; fi
  start_session
) 9>"$root/lock-64"

# Wine's background processes (services, the desktop) inherit the program's
# output; through a file they cannot keep a caller such as ctest waiting on a
# pipe after the program has ended. The file is followed as it grows, so that
# a run cut short still shows how far it came. Standard input is
# MIREL_WINE_INPUT, a file, when set (a pipe would be held open by them too).
output=$(mktemp) errors=$(mktemp)
"$loader" "$@" <"${MIREL_WINE_INPUT:-/dev/null}" >"$output" 2>"$errors" &
program=$!
tail -n +1 -f --pid=$program "$output" &
follower=$!
tail -n +1 -f --pid=$program "$errors" >&2 &
error_follower=$!
status=0
wait $program || status=$?
wait $follower $error_follower || true
rm -f "$output" "$errors"
exit $status
