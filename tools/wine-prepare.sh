#!/usr/bin/env bash
# Makes the Wine prefix and starts its session before any test runs, and
# checks that programs of each bitness start in it:
#   tools/wine-prepare.sh BITS...   (64, 32 or both)
# The one-time work (a few minutes on a new machine; a 32-bit process takes a
# minute to start under qemu) then counts against its own bounds, those of
# tools/wine-run.sh, and never against a test's time limit. The session stays
# up for the tests that follow. When a program cannot start, what Wine and
# the emulator said is shown: the tests' own runs keep Wine quiet.
set -euo pipefail
cd "$(dirname "$0")/.."
said=$(mktemp)
trap 'rm -f "$said"' EXIT
for bits in "$@"; do
  start=$SECONDS
  echo "wine-prepare: the prefix, its session and a $bits-bit program"
  # Its own lines on screen as they come; everything it said kept.
  set +e +o pipefail
  MIREL_WINEDEBUG=err+all tools/wine-run.sh "$bits" cmd.exe /c exit 2>&1 >/dev/null |
    tee "$said" | grep --line-buffered '^wine-run: ' >&2
  status=${PIPESTATUS[0]}
  set -e -o pipefail
  if [ $status != 0 ]; then
    echo "wine-prepare: a $bits-bit program does not start (status $status); Wine and the emulator said:" >&2
    grep -v '^wine-run: ' "$said" | tail -n 20 | sed 's/^/  /' >&2
    [ "$bits" != 32 ] || echo "wine-prepare: 32-bit programs run through $(command -v qemu-i386-static || echo 'no qemu-i386-static') with QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0xf7000000}" >&2
    exit 1
  fi
  echo "wine-prepare: $bits-bit programs run, after $((SECONDS - start)) s"
done
