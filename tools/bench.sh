#!/usr/bin/env bash
# Benchmarks: the decoding core in an optimised native build, the command
# line of the same build on a folder of screens and at its start, then under
# 64-bit Wine the same core as MinGW builds it, and the module's
# open-and-paint and thumbnail beside an empty plug-in answering the same calls.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DMIREL_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j"$(nproc)" --target mirel_bench mirel mirel_trivial
build/bench/mirel_bench "$@"
/usr/bin/python3 bench/cli/cli_bench.py build/bench/mirel build/bench/mirel_trivial
bash tools/build.sh win64
cmake --build build/win64 --target mirel_core_bench mirel_end_to_end_bench >/dev/null
tools/wine-run.sh 64 build/win64/mirel_core_bench.exe
tools/wine-run.sh 64 build/win64/mirel_end_to_end_bench.exe
