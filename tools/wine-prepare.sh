#!/usr/bin/env bash
# Makes the Wine prefix and starts its session before any test runs, and
# checks that programs of each bitness start in it:
#   tools/wine-prepare.sh BITS...   (64, 32 or both)
# The one-time work (a few minutes on a new machine; a 32-bit process takes a
# minute to start under qemu) then counts against its own bounds, those of
# tools/wine-run.sh, and never against a test's time limit. The session stays
# up for the tests that follow.
set -euo pipefail
cd "$(dirname "$0")/.."
for bits in "$@"; do
  start=$SECONDS
  echo "wine-prepare: the prefix, its session and a $bits-bit program"
  tools/wine-run.sh "$bits" cmd.exe /c exit >/dev/null
  echo "wine-prepare: $bits-bit programs run, after $((SECONDS - start)) s"
done
