#!/usr/bin/env bash
# Makes the release archives from a clean build of the modules:
#   tools/release.sh [OUTPUT_FOLDER] [--from BUILD_FOLDER]
# Mirel-<version>.zip holds Mirel.wlx, Mirel.wlx64, pluginst.inf (the file
# manager's installer reads it and copies the whole zip into the lister's
# folder), the content modules Mirel.wdx and Mirel.wdx64 beside them, the command line mirel.exe (64-bit), the
# user guide with its pictures, the licence and Mirel.cfg.sample, never a
# Mirel.cfg: an upgrade keeps the user's settings.
# Mirel-columns-<version>.zip holds the content modules alone with a
# pluginst.inf of their own (an installer reads one plug-in an archive), the
# guide and the licence.
# Mirel-<version>-linux-x86_64.tar.gz holds, in a folder mirel/, the Linux
# Mirel.wlx for both builds of Double Commander with the doors it loads beside
# it (Mirel-gtk.so, Mirel-qt.so), the content module Mirel.wdx,
# its install note, the command line with its manual page and completions,
# the gdk-pixbuf loader, Qt's image-format plug-in libqmirel.so, the
# thumbnailer entry, the file types and
# install-linux.sh, which installs those from beside itself, the guide
# with its pictures, the licence and Mirel.cfg.sample.
# With --from, the modules are taken from BUILD_FOLDER/win32,
# BUILD_FOLDER/win64 and BUILD_FOLDER/linux as built there (the test suite
# checks the packing of the modules it has just tested).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/release}")
from=
if [ "${2:-}" = --from ]; then from=$(realpath -m "$3"); fi
version=$(sed -n 's/^project(Mirel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ -z "$from" ]; then
  bash tools/setup.sh
  rm -rf "$out/win64" "$out/win32" "$out/linux"
  cmake -S . -B "$out/win64" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  cmake -S . -B "$out/win32" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake >/dev/null
  cmake -S . -B "$out/linux" -DCMAKE_BUILD_TYPE=Release -DMIREL_LINUX_PLUGIN_ONLY=ON >/dev/null
  cmake --build "$out/win64" -j"$(nproc)" --target mirel_plugin mirel_content mirel >/dev/null
  cmake --build "$out/win32" -j"$(nproc)" --target mirel_plugin mirel_content >/dev/null
  cmake --build "$out/linux" -j"$(nproc)" --target mirel_linux mirel_gtk mirel_qt mirel_content mirel mirel_pixbuf \
    mirel_qt_imageformat >/dev/null
  from=$out
fi
for module in "$from/win32/Mirel.wlx" "$from/win64/Mirel.wlx64" "$from/win32/Mirel.wdx" "$from/win64/Mirel.wdx64" \
              "$from/win64/mirel.exe" "$from/linux/Mirel.wlx" "$from/linux/Mirel-gtk.so" "$from/linux/Mirel-qt.so" \
              "$from/linux/Mirel.wdx" "$from/linux/mirel" \
              "$from/linux/libpixbufloader-mirel.so" "$from/linux/imageformats/libqmirel.so"; do
  [ -f "$module" ] || { echo "release: no $module (build it first)" >&2; exit 1; }
done
mkdir -p "$out"
zip=$out/Mirel-$version.zip
rm -f "$zip"
/usr/bin/python3 - "$zip" <<PY
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write("$from/win32/Mirel.wlx", "Mirel.wlx")
    z.write("$from/win64/Mirel.wlx64", "Mirel.wlx64")
    z.write("$from/win32/Mirel.wdx", "Mirel.wdx")
    z.write("$from/win64/Mirel.wdx64", "Mirel.wdx64")
    z.write("$from/win64/mirel.exe", "mirel.exe")
    z.write("dist/pluginst.inf", "pluginst.inf")
    z.write("dist/Mirel.cfg.sample", "Mirel.cfg.sample")
    z.write("docs/USER-GUIDE.md", "USER-GUIDE.md")
    z.write("LICENSE", "LICENSE.txt")
    for picture in ("viewer", "options-dialog", "thumbnails"):
        z.write(f"docs/images/{picture}.png", f"images/{picture}.png")
PY
echo "release: $zip"
columns=$out/Mirel-columns-$version.zip
rm -f "$columns"
/usr/bin/python3 - "$columns" <<PY
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write("$from/win32/Mirel.wdx", "Mirel.wdx")
    z.write("$from/win64/Mirel.wdx64", "Mirel.wdx64")
    z.write("dist/pluginst-columns.inf", "pluginst.inf")
    z.write("docs/USER-GUIDE.md", "USER-GUIDE.md")
    z.write("LICENSE", "LICENSE.txt")
PY
echo "release: $columns"
tarball=$out/Mirel-$version-linux-x86_64.tar.gz
/usr/bin/python3 - "$tarball" <<PY
import sys, tarfile
def add(tar, path, name, mode):
    info = tar.gettarinfo(path, "mirel/" + name)
    info.mode, info.uid, info.gid, info.uname, info.gname = mode, 0, 0, "root", "root"
    with open(path, "rb") as f:
        tar.addfile(info, f)
with tarfile.open(sys.argv[1], "w:gz") as tar:
    add(tar, "$from/linux/Mirel.wlx", "Mirel.wlx", 0o755)
    add(tar, "$from/linux/Mirel-gtk.so", "Mirel-gtk.so", 0o755)
    add(tar, "$from/linux/Mirel-qt.so", "Mirel-qt.so", 0o755)
    add(tar, "$from/linux/Mirel.wdx", "Mirel.wdx", 0o755)
    add(tar, "$from/linux/mirel", "mirel", 0o755)
    add(tar, "$from/linux/libpixbufloader-mirel.so", "libpixbufloader-mirel.so", 0o644)
    add(tar, "$from/linux/imageformats/libqmirel.so", "libqmirel.so", 0o644)
    add(tar, "tools/install-linux.sh", "install-linux.sh", 0o755)
    for path, name in (("dist/INSTALL-Double-Commander.txt", "INSTALL-Double-Commander.txt"),
                       ("dist/Mirel.cfg.sample", "Mirel.cfg.sample"), ("docs/USER-GUIDE.md", "USER-GUIDE.md"),
                       ("LICENSE", "LICENSE.txt"), ("dist/mirel.thumbnailer", "mirel.thumbnailer"),
                       ("dist/mirel-mime.xml", "mirel-mime.xml"), ("docs/mirel.1", "mirel.1"),
                       ("dist/completions/mirel.bash", "completions/mirel.bash"),
                       ("dist/completions/_mirel", "completions/_mirel"),
                       ("dist/completions/mirel.fish", "completions/mirel.fish")):
        add(tar, path, name, 0o644)
    for picture in ("viewer", "options-dialog", "thumbnails"):
        add(tar, f"docs/images/{picture}.png", f"images/{picture}.png", 0o644)
PY
echo "release: $tarball"
