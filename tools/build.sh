#!/usr/bin/env bash
# Configures and builds configurations under build/:
#   tools/build.sh [CONFIG...] [-- TARGET...]
#   native  the portable core and its tests, with AddressSanitizer and UBSan
#   win64   Mirel.wlx64, the test host and the tests as 64-bit Windows programs
#   win32   Mirel.wlx, the same as 32-bit Windows programs
#   linux   Mirel.wlx for Double Commander's GTK2 build, optimised, and its
#           test inside that host
# Without CONFIG all four; without TARGET everything each one builds.
set -euo pipefail
cd "$(dirname "$0")/.."

configs=() targets=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do configs+=("$1"); shift; done
if [ "${1:-}" = -- ]; then shift; targets=("$@"); fi
[ ${#configs[@]} -gt 0 ] || configs=(native win64 win32 linux)

configure() {
  local dir=$1
  [ -f "build/$dir/CMakeCache.txt" ] && return
  case $dir in
    native) cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug -DMIREL_SANITIZE=ON >/dev/null ;;
    win64) cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null ;;
    win32) cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake >/dev/null ;;
    linux) cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=Release -DMIREL_LINUX_PLUGIN_ONLY=ON >/dev/null ;;
    *) echo "build: no configuration $dir" >&2; return 1 ;;
  esac
}

for dir in "${configs[@]}"; do
  configure "$dir"
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "build/$dir" -j"$(nproc)" --target "${targets[@]}"
  else
    cmake --build "build/$dir" -j"$(nproc)"
  fi
done

# One ctest run over all four, with one summary at the end.
printf 'subdirs("native" "win64" "win32" "linux")\n' > build/CTestTestfile.cmake
