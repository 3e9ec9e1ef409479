#!/usr/bin/env bash
# Plants one fault in a scratch copy of the work tree and tells whether the
# native tests (ASan/UBSan), or with MIREL_PLANT_CONFIG=win64 or win32 the
# Windows tests under 64- or 32-bit Wine, or with MIREL_PLANT_CONFIG=linux
# the Linux module's test inside Double Commander, catch it:
#   tools/plant-fault.sh FILE 'TEXT' 'REPLACEMENT' [FILE 'TEXT' 'REPLACEMENT'...]
# A fault may need several edits; each TEXT must occur exactly once in its
# FILE. MIREL_PLANT_FILTER limits the tests run. Exit 0: caught (a test failed);
# 1: the fault survived every test; 2: TEXT not found once; 3: does not build.
# MIREL_PLANT_TARGET (one or more targets) with MIREL_PLANT_RUN (a shell command, run in the
# scratch tree with $build set to the configuration's build folder) plants
# in another program and runs its test instead, e.g. the command line's:
#   MIREL_PLANT_TARGET=mirel MIREL_PLANT_RUN='/usr/bin/python3 tests/cli/mirel_cli_test.py $build/mirel'
# The scratch copy (MIREL_PLANT_DIR, default /tmp/mirel-plant) keeps its
# build, so each further plant rebuilds only what changed.
set -euo pipefail
[ $# -ge 3 ] && [ $(($# % 3)) = 0 ] || { echo "usage: $0 FILE TEXT REPLACEMENT [...]" >&2; exit 2; }
filter=${MIREL_PLANT_FILTER:-*}
config=${MIREL_PLANT_CONFIG:-native}
repo=$(cd "$(dirname "$0")/.." && pwd)
scratch=${MIREL_PLANT_DIR:-/tmp/mirel-plant}

mkdir -p "$scratch/tree"
# By content (-c) and without the source's times: the file planted last time
# is put back with a new time, so the build sees it changed, and nothing else.
rsync -rlc --delete --exclude /build --exclude /.git "$repo/" "$scratch/tree/"
python3 - "$scratch/tree" "$@" <<'PY' || exit 2
import sys
tree, edits = sys.argv[1], sys.argv[2:]
for i in range(0, len(edits), 3):
    path, text, replacement = f"{tree}/{edits[i]}", edits[i + 1], edits[i + 2]
    source = open(path).read()
    if source.count(text) != 1:
        sys.exit(f"plant-fault: the text occurs {source.count(text)} times in {edits[i]}, not once")
    open(path, "w").write(source.replace(text, replacement))
PY

build=$scratch/build-$config
if [ "$config" = win64 ]; then
  options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
  run=("$repo/tools/wine-run.sh" 64 "$build/mirel_tests.exe")
elif [ "$config" = win32 ]; then
  options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake)
  # One thread, as in the 32-bit entry (tools/wine-tests-32.sh tells
  # why), each test bounded from outside: that bound follows the lines a
  # test's start and end print, which a brief run leaves out.
  export MIREL_TEST_LIMIT=0
  run=(/usr/bin/python3 "$repo/tools/test-bound.py" 300 "$repo/tools/wine-run.sh" 32 "$build/mirel_tests.exe")
  brief=0
elif [ "$config" = linux ]; then
  options=(-DCMAKE_BUILD_TYPE=Release -DMIREL_LINUX_PLUGIN_ONLY=ON)
  # The host test writes its files of every kind and compares with the command line's pixels.
  target="mirel_linux mirel_gtk mirel_qt mirel_kind_files mirel"
  run=(/usr/bin/python3 "$scratch/tree/tests/linux/doublecmd_host_test.py" "$build/Mirel.wlx" "$build/mirel_kind_files"
       "$build/mirel")
else
  options=(-DCMAKE_BUILD_TYPE=Debug -DMIREL_SANITIZE=ON)
  run=("$build/mirel_tests")
fi
if [ -n "${MIREL_PLANT_RUN:-}" ]; then
  target=$MIREL_PLANT_TARGET
  export build
  run=(bash -c "cd '$scratch/tree' && $MIREL_PLANT_RUN")
fi
# Configured each time: a target added since the last plant must be known.
(cd "$scratch/tree" && cmake -S . -B "$build" "${options[@]}" >/dev/null)
# shellcheck disable=SC2086 # MIREL_PLANT_TARGET may name several targets
if ! cmake --build "$build" -j"$(nproc)" --target ${target:-mirel_tests} >"$scratch/build.log" 2>&1; then
  echo "plant-fault: does not build (see $scratch/build.log)"
  exit 3
fi
if "${run[@]}" --gtest_filter="$filter" --gtest_brief="${brief:-1}" >"$scratch/test.log" 2>&1; then
  echo "plant-fault: SURVIVED: no test failed"
  exit 1
fi
echo "plant-fault: caught:"
grep -E '^\[  FAILED  \]|^FAIL |gave up|runtime error|ERROR: AddressSanitizer|^watchdog: ' "$scratch/test.log" | sort -u | head -20 ||
  echo "the test program ended without a failed test (a crash?): see $scratch/test.log"
