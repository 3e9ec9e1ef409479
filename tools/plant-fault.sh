#!/usr/bin/env bash
# Plants one fault in a scratch copy of the work tree and tells whether the
# native tests (ASan/UBSan) catch it:
#   tools/plant-fault.sh FILE 'TEXT' 'REPLACEMENT' [GTEST_FILTER]
# TEXT must occur exactly once in FILE. Exit 0: caught (a test failed);
# 1: the fault survived every test; 2: TEXT not found once; 3: does not build.
# The scratch copy (MIREL_PLANT_DIR, default /tmp/mirel-plant) keeps its
# build, so each further plant rebuilds only what changed.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 FILE TEXT REPLACEMENT [GTEST_FILTER]" >&2; exit 2; }
file=$1 text=$2 replacement=$3 filter=${4:-*}
repo=$(cd "$(dirname "$0")/.." && pwd)
scratch=${MIREL_PLANT_DIR:-/tmp/mirel-plant}

mkdir -p "$scratch/tree"
# -c: compare contents, so that the file planted last time is put back and
# nothing else looks changed to the build.
rsync -a -c --delete --exclude /build --exclude /.git "$repo/" "$scratch/tree/"
python3 - "$scratch/tree/$file" "$text" "$replacement" <<'PY' || exit 2
import sys
path, text, replacement = sys.argv[1:]
source = open(path).read()
if source.count(text) != 1:
    sys.exit(f"plant-fault: the text occurs {source.count(text)} times in {path}, not once")
open(path, "w").write(source.replace(text, replacement))
PY

build=$scratch/build
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$scratch/tree" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMIREL_SANITIZE=ON >/dev/null
if ! cmake --build "$build" -j"$(nproc)" --target mirel_tests >"$scratch/build.log" 2>&1; then
  echo "plant-fault: does not build (see $scratch/build.log)"
  exit 3
fi
if "$build/mirel_tests" --gtest_filter="$filter" --gtest_brief=1 >"$scratch/test.log" 2>&1; then
  echo "plant-fault: SURVIVED: no test failed"
  exit 1
fi
echo "plant-fault: caught:"
grep -E '^\[  FAILED  \]|runtime error|ERROR: AddressSanitizer' "$scratch/test.log" | sort -u | head -20
