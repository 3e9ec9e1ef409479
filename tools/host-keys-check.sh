#!/usr/bin/env bash
# The test host in both kinds of key handling real hosts have, with the
# 64-bit module: host-keys-check.sh BUILD_FOLDER (the win64 build).
# Num+ (0x6B) is the viewer's; N (0x4E), and Left (0x25) on a fitted
# picture, stay the host's. A host that asks runs its own command for those
# only; a host that posts every key on to the Lister runs none of its own.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "$1")
work=$build/host-keys
mkdir -p "$work"
/usr/bin/python3 -c 'import random, sys; random.seed(7); open(sys.argv[1], "wb").write(bytes(random.randrange(256) for _ in range(6912)))' "$work/keys.scr"
run() { "$repo/tools/wine-run.sh" 64 "$build/mirel_host.exe" "$@" --press 6B,4E,25 --screenshot "Z:$work/shot.bmp" "Z:$work/keys.scr"; }
asks=$(run --asks-keys)
posts=$(run)
fail() { echo "host-keys-check: $*" >&2; echo "$asks" >&2; exit 1; }
grep -q 'own command for key 0x4e' <<<"$asks" || fail "the asking host did not run its own command for N"
grep -q 'own command for key 0x25' <<<"$asks" || fail "the asking host did not run its own command for Left"
! grep -q 'own command for key 0x6b' <<<"$asks" || fail "the asking host ran its own command for Num+, the viewer's key"
! grep -q 'own command' <<<"$posts" || fail "the posting host ran a command of its own"
echo "host-keys-check: Num+ stays the viewer's; N and Left the host's"
