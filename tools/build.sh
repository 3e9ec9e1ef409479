#!/usr/bin/env bash
# Configures and builds the three configurations under build/:
#   native  the portable core and its tests, with AddressSanitizer and UBSan
#   win64   Mirel.wlx64, the test host and the tests as 64-bit Windows programs
#   win32   Mirel.wlx, the same as 32-bit Windows programs
set -euo pipefail
cd "$(dirname "$0")/.."

configure() {
  local dir=$1; shift
  [ -f "build/$dir/CMakeCache.txt" ] || cmake -S . -B "build/$dir" "$@" >/dev/null
}
configure native -DCMAKE_BUILD_TYPE=Debug -DMIREL_SANITIZE=ON
configure win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
configure win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake

configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(native win64 win32)
for dir in "${configs[@]}"; do cmake --build "build/$dir" -j"$(nproc)"; done

# One ctest run over all three, with one summary at the end.
printf 'subdirs("native" "win64" "win32")\n' > build/CTestTestfile.cmake
