#!/usr/bin/env bash
# fuzz.sh TARGET SECONDS: builds a libFuzzer target with clang (ASan + UBSan,
# the core instrumented for coverage) and runs it for a bounded time from its
# seed corpus (fuzz/make_seeds.py). TARGET is formats, hobeta, settings,
# palette, nxp, z80, szx, tape, plus3dos, trd, scl, dsk, nex or all (each in turn);
# formats runs once at each processor level this machine has, from SSE2 up,
# so that the kernels of older processors meet hostile input too (its
# replayer takes the same MIREL_CPU_LEVEL=sse2|avx2|avx512bw|avx512vbmi).
# Inputs found are kept in
# build/fuzz/corpus/TARGET for the next run; a crash leaves crash-* files in
# build/fuzz/TARGET and fails the run. Replay one under the native build:
#   build/native/TARGET_replay build/fuzz/TARGET/crash-...
# and keep it in fuzz/crashes/TARGET, which the test suite replays.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# = 2 ] || { echo "usage: $0 formats|hobeta|settings|palette|nxp|z80|szx|tape|plus3dos|trd|scl|dsk|nex|all SECONDS" >&2; exit 2; }
targets=$1
[ "$targets" = all ] && targets="formats hobeta settings palette nxp z80 szx tape plus3dos trd scl dsk nex"
out=build/fuzz
cmake -S . -B "$out" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIREL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
for target in $targets; do
  cmake --build "$out" -j"$(nproc)" --target "${target}_fuzz" >/dev/null
done
rm -rf "$out/seeds"
python3 fuzz/make_seeds.py "$out/seeds"
# The levels the formats target runs at: those it says it keeps to.
levels() {
  local level said
  for level in sse2 avx2 avx512bw avx512vbmi; do
    said=$(MIREL_CPU_LEVEL=$level "$out/formats_fuzz" -runs=0 2>&1 || true)
    if grep -qx "formats_fuzz: kernels of $level" <<<"$said"; then echo "$level"; fi
  done
}
status=0
for target in $targets; do
  mkdir -p "$out/corpus/$target" "$out/$target"
  runs=-
  [ "$target" = formats ] && runs=$(levels)
  for level in $runs; do
    name=$target
    [ "$level" != - ] && name=$target-$level
    echo "== $name, $2 s"
    # The largest file the formats target builds, and the seeds' disks, need
    # no more; a NEX file's largest screen, its palette and copper block need
    # 85000, and longer inputs would only slow its run (half the runs a
    # second, less reached in a minute). A NEX file with several screens
    # beside the largest, up to 177920 bytes, is left to the formats target.
    max_len=200000
    [ "$target" = nex ] && max_len=85000
    result=0
    MIREL_CPU_LEVEL=${level#-} "$out/${target}_fuzz" -max_total_time="$2" -max_len=$max_len -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$out/$target/" "$out/corpus/$target" "$out/seeds/$target" \
      >"$out/$name.log" 2>&1 || result=$?
    grep -E "^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY|Test unit written)" \
      "$out/$name.log" || true
    if [ "$result" != 0 ]; then
      tail -n 40 "$out/$name.log"
      status=1
    fi
  done
done
exit $status
