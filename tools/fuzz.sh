#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the palette parser's libFuzzer target with clang
# (ASan + UBSan) and runs it for a bounded time, 20 seconds by default.
# A crash leaves crash-* files in build/fuzz; replay one with
#   build/fuzz/palette_fuzz build/fuzz/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
mkdir -p "$out/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc \
  fuzz/palette_fuzz.cpp src/settings/palette.cpp -o "$out/palette_fuzz"
# A valid section to start from, as UTF-16LE.
printf '0=000000\0001=0000C0\0002=C00000\0003=C000C0\0004=00C000\0005=00C0C0\0006=C0C000\0007=C0C0C0\000'\
'8=000000\0009=0000F0\000A=F00000\000B=F000F0\000C=00F000\000D=00F0F0\000E=F0F000\000F=F0F0F0\000' \
  | iconv -f latin1 -t utf-16le > "$out/corpus/valid"
cd "$out"
./palette_fuzz -max_total_time="${1:-20}" -max_len=1024 -print_final_stats=1 corpus 2>&1 | tail -n 12
