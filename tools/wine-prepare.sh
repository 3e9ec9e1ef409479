#!/usr/bin/env bash
# Makes the Wine prefixes and starts their sessions before any test runs:
#   tools/wine-prepare.sh BITS...   (64, 32 or both)
# The slow one-time work (under qemu, 20 minutes or more for 32-bit Wine on a
# new machine) then counts against its own bounds, those of
# tools/wine-run.sh, and never against a test's time limit. The sessions stay
# up for the tests that follow.
set -euo pipefail
cd "$(dirname "$0")/.."
for bits in "$@"; do
  start=$SECONDS
  echo "wine-prepare: $bits-bit prefix and session"
  tools/wine-run.sh "$bits" cmd.exe /c exit >/dev/null
  echo "wine-prepare: $bits-bit Wine ready in $((SECONDS - start)) s"
done
