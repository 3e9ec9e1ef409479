#!/usr/bin/env bash
# Benchmarks: the decoding core in an optimised native build, the command
# line of the same build on a folder of screens and at its start, and over
# archives of 10 000 and 100 000 files beside an anchor build of mirel
# (MIREL_BENCH_ANCHOR, a mirel program, or else one built here from commit
# MIREL_BENCH_ANCHOR_COMMIT, by default the last before the PNG encoder's
# rework; MIREL_BENCH_SIZES=10000,100000 and MIREL_BENCH_RUNS=3), then under
# 64-bit Wine the same core as MinGW builds it, and the module's
# open-and-paint and thumbnail beside an empty plug-in answering the same calls.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DMIREL_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j"$(nproc)" --target mirel_bench mirel mirel_trivial mirel_bench_kind_files
build/bench/mirel_bench "$@"
/usr/bin/python3 bench/cli/cli_bench.py build/bench/mirel build/bench/mirel_trivial
anchor=${MIREL_BENCH_ANCHOR:-}
if [ -z "$anchor" ]; then
  anchor_tree=$(mktemp -d /tmp/mirel-bench-anchor-XXXXXX)
  trap 'rm -rf "$anchor_tree"' EXIT
  mkdir "$anchor_tree/src"
  git archive "${MIREL_BENCH_ANCHOR_COMMIT:-7b6a88d}" | tar -x -C "$anchor_tree/src"
  cmake -S "$anchor_tree/src" -B "$anchor_tree/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$anchor_tree/build" -j"$(nproc)" --target mirel >/dev/null
  anchor=$anchor_tree/build/mirel
fi
/usr/bin/python3 bench/cli/archive_bench.py build/bench/mirel "$anchor" build/bench/mirel_trivial \
  build/bench/mirel_bench_kind_files --sizes "${MIREL_BENCH_SIZES:-10000,100000}" --runs "${MIREL_BENCH_RUNS:-3}"
bash tools/build.sh win64
cmake --build build/win64 --target mirel_core_bench mirel_end_to_end_bench >/dev/null
tools/wine-run.sh 64 build/win64/mirel_core_bench.exe
tools/wine-run.sh 64 build/win64/mirel_end_to_end_bench.exe
