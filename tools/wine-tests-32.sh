#!/usr/bin/env bash
# The Windows tests that differ by bitness, in one 32-bit process under Wine:
#   tools/wine-tests-32.sh RELEASE_DIR BUILD_ROOT VERSION TEST_PROGRAM FILTER [FIRST_FILTER]
# Packs the release zip from the modules just built and unpacks it, for the
# test that loads the module a user gets.
#
# A CI run once spent ctest's whole limit in this emulated process and left
# no line to say where. Each test is now bounded and so is the run (1150 s:
# a fresh machine with both cores busy took 720 s; two runs fit ctest's
# 2400 s); a run that stalls is started once more, and the entry fails if it
# stalls again. The bound on each test is kept from outside (test-bound.py
# names a test that overruns): qemu keeps one table of thread segments for
# all threads, so the test program's own watchdog thread took over the main
# thread's thread block at the main thread's next signal, and the run ended
# in a crash or hung with it. MIREL_TEST_LIMIT=0 starts no watchdog thread.
# Tests that start threads of their own (a box catcher, the clipboard's
# holder, WIC's) leave that slot to a thread that has ended, so the tests
# FIRST_FILTER names run before them, in a process of their own.
set -euo pipefail
release=$1 root=$2 version=$3 program=$4 filter=$5 first=${6:-}
tools=$(dirname "$0")
"$tools/release.sh" "$release" --from "$root" >/dev/null
rm -rf "$release/unpacked"
/usr/bin/python3 -m zipfile -e "$release/Mirel-$version.zip" "$release/unpacked"
limit=${MIREL_TEST_LIMIT:-300}
export MIREL_TEST_LIMIT=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# One process for the tests `filter` names: its status.
run_tests() {
  local attempt status
  for attempt in 1 2; do
    status=0
    timeout -k 30 1150 /usr/bin/python3 "$tools/test-bound.py" "$limit" "$tools/wine-run.sh" 32 "$program" \
      --gtest_filter="$1" | tee "$log" || status=${PIPESTATUS[0]}
    if [ "$status" != 124 ] && ! grep -q '^watchdog: ' "$log"; then return "$status"; fi
    echo "wine-tests-32: run $attempt stalled (status $status)" >&2
  done
  return 1
}
status=0
if [ -n "$first" ]; then run_tests "$first" || status=$?; fi
run_tests "$filter" || status=$?
exit "$status"
