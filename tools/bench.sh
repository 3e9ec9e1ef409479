#!/usr/bin/env bash
# Benchmarks of the decoding core: an optimised native build, run once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DMIREL_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j"$(nproc)" --target mirel_bench
build/bench/mirel_bench "$@"
