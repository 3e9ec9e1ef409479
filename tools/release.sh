#!/usr/bin/env bash
# Makes the release zip from a clean build of both modules:
#   tools/release.sh [OUTPUT_FOLDER]   (default: build/release)
# Mirel-<version>.zip holds Mirel.wlx, Mirel.wlx64, pluginst.inf (the file
# manager's installer reads it), the user guide and Mirel.cfg.sample, never a
# Mirel.cfg: an upgrade keeps the user's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/release}")
bash tools/setup.sh
version=$(sed -n 's/^project(Mirel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
rm -rf "$out/win64" "$out/win32"
cmake -S . -B "$out/win64" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake -S . -B "$out/win32" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake >/dev/null
# The 64-bit test host too: the release check loads that module with it.
cmake --build "$out/win64" -j"$(nproc)" --target mirel_plugin mirel_host >/dev/null
cmake --build "$out/win32" -j"$(nproc)" --target mirel_plugin >/dev/null
zip=$out/Mirel-$version.zip
rm -f "$zip"
/usr/bin/python3 - "$zip" <<PY
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write("$out/win32/Mirel.wlx", "Mirel.wlx")
    z.write("$out/win64/Mirel.wlx64", "Mirel.wlx64")
    z.write("dist/pluginst.inf", "pluginst.inf")
    z.write("dist/Mirel.cfg.sample", "Mirel.cfg.sample")
    z.write("docs/USER-GUIDE.md", "USER-GUIDE.md")
PY
echo "release: $zip"
