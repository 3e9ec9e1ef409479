#!/usr/bin/env bash
# Benchmarks: the decoding core in an optimised native build, then one
# thumbnail through the 64-bit module under Wine beside its GDI calls alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DMIREL_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j"$(nproc)" --target mirel_bench
build/bench/mirel_bench "$@"
bash tools/build.sh win64
cmake --build build/win64 --target mirel_thumbnail_bench >/dev/null
tools/wine-run.sh 64 build/win64/mirel_thumbnail_bench.exe
