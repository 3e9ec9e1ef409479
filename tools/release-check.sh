#!/usr/bin/env bash
# Checks the release zip as a user would get it:
#   release-check.sh FOLDER BUILD_FOLDER
# makes it in FOLDER with tools/release.sh from the modules built in
# BUILD_FOLDER, unpacks it into FOLDER/unpacked, checks what it holds and
# loads the 64-bit module from there under Wine with BUILD_FOLDER's test host.
# The 32-bit test run packs and loads the 32-bit module itself (one emulated
# process start, not another).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$1")
build=$(realpath -m "$2")
bash "$repo/tools/release.sh" "$out" --from "$build" >/dev/null
version=$(sed -n 's/^project(Mirel VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
unpacked=$out/unpacked
rm -rf "$unpacked"
/usr/bin/python3 - "$out/Mirel-$version.zip" "$unpacked" <<'PY'
import configparser, sys, zipfile
archive, target = sys.argv[1:]
with zipfile.ZipFile(archive) as z:
    names = sorted(z.namelist())
    z.extractall(target)
want = sorted(["Mirel.wlx", "Mirel.wlx64", "Mirel.wdx", "Mirel.wdx64", "mirel.exe", "pluginst.inf", "Mirel.cfg.sample", "USER-GUIDE.md", "LICENSE.txt",
               "images/viewer.png", "images/options-dialog.png", "images/thumbnails.png"])
assert names == want, f"the zip holds {names}, not {want}"
assert "Mirel.cfg" not in names, "a Mirel.cfg would overwrite the user's settings"
import re
pictures = re.findall(r"\]\((images/[^)]+)\)", open(f"{target}/USER-GUIDE.md", encoding="utf-8").read())
assert pictures and all(p in names for p in pictures), f"the guide shows {pictures}; the zip holds {names}"
inf = configparser.ConfigParser()
inf.read(f"{target}/pluginst.inf")
section = inf["plugininstall"]
assert section["type"] == "wlx" and section["file"] == "Mirel.wlx" and section["defaultdir"] == "Mirel", dict(section)
assert section["description"], "no description"
inf_text = open(f"{target}/pluginst.inf").read()
assert "Mirel.wdx" in inf_text and "Mirel.wdx64" in inf_text, "pluginst.inf does not tell of the content modules"
sample = configparser.ConfigParser(comment_prefixes=(";",))
sample.read(f"{target}/Mirel.cfg.sample")
assert [s for s in sample.sections() if s.startswith("palette_")] == ["palette_soft", "palette_grey"]
licence = open(f"{target}/LICENSE.txt").read()
assert licence.startswith("MIT License") and "Permission is hereby granted" in licence, "no MIT licence"
print("release zip: contents and pluginst.inf as they should be")
PY
/usr/bin/python3 - "$out/Mirel-columns-$version.zip" "$out/unpacked-columns" "$out/unpacked" "$build" <<'PY'
import configparser, filecmp, shutil, sys, zipfile
archive, target, lister, build = sys.argv[1:]
shutil.rmtree(target, ignore_errors=True)
with zipfile.ZipFile(archive) as z:
    names = sorted(z.namelist())
    z.extractall(target)
want = sorted(["Mirel.wdx", "Mirel.wdx64", "pluginst.inf", "USER-GUIDE.md", "LICENSE.txt"])
assert names == want, f"the columns zip holds {names}, not {want}"
inf = configparser.ConfigParser()
inf.read(f"{target}/pluginst.inf")
section = inf["plugininstall"]
assert section["type"] == "wdx" and section["file"] == "Mirel.wdx" and section["defaultdir"] == "Mirel", dict(section)
assert section["description"], "no description"
# Each zip's content modules are the ones just built, of each bitness
# (nothing else loads them from a zip).
for module, built in (("Mirel.wdx", "win32/Mirel.wdx"), ("Mirel.wdx64", "win64/Mirel.wdx64")):
    for folder in (target, lister):
        assert filecmp.cmp(f"{folder}/{module}", f"{build}/{built}", shallow=False), f"{folder}/{module} is not {built}"
print("columns zip: contents and pluginst.inf as they should be")
PY
/usr/bin/python3 - "$out/Mirel-$version-linux-x86_64.tar.gz" "$out/unpacked-linux" <<'PY'
import ctypes, shutil, subprocess, sys, tarfile
archive, target = sys.argv[1:]
shutil.rmtree(target, ignore_errors=True)
with tarfile.open(archive) as tar:
    names = sorted(tar.getnames())
    modes = {m.name: m.mode for m in tar.getmembers()}
    tar.extractall(target)
want = sorted("mirel/" + n for n in ["Mirel.wlx", "Mirel-gtk.so", "Mirel-qt.so", "Mirel.wdx", "INSTALL-Double-Commander.txt", "Mirel.cfg.sample", "USER-GUIDE.md",
                                     "LICENSE.txt", "images/viewer.png", "images/options-dialog.png",
                                     "images/thumbnails.png", "mirel", "libpixbufloader-mirel.so", "libqmirel.so", "install-linux.sh",
                                     "mirel.thumbnailer", "mirel-mime.xml", "mirel.1", "completions/mirel.bash",
                                     "completions/_mirel", "completions/mirel.fish"])
assert names == want, f"the archive holds {names}, not {want}"
for executable in ("Mirel.wlx", "Mirel-gtk.so", "Mirel-qt.so", "Mirel.wdx", "mirel", "install-linux.sh"):
    assert modes["mirel/" + executable] == 0o755, f"{executable} is not executable"
# The module the user adds loads in either build: it needs no toolkit's libraries.
needed = subprocess.run(["readelf", "-d", f"{target}/mirel/Mirel.wlx"], capture_output=True, text=True, check=True).stdout
toolkits = [line for line in needed.splitlines() if "(NEEDED)" in line and ("gtk" in line or "Qt" in line or "glib" in line)]
assert not toolkits, f"Mirel.wlx needs {toolkits}"
lister = ("ListLoad", "ListCloseWindow", "ListSendCommand", "ListGetDetectString", "ListSetDefaultParams")
module = ctypes.CDLL(f"{target}/mirel/Mirel.wlx")
for door in ("Mirel-gtk.so", "Mirel-qt.so"):
    library = ctypes.CDLL(f"{target}/mirel/{door}")
    for name in lister:
        getattr(library, name)
for name in lister:
    getattr(module, name)
buffer = ctypes.create_string_buffer(2048)
module.ListGetDetectString(buffer, 2048)
assert buffer.value.startswith(b"SIZE=6912|"), buffer.value[:40]
content = ctypes.CDLL(f"{target}/mirel/Mirel.wdx")
name, units = ctypes.create_string_buffer(256), ctypes.create_string_buffer(256)
assert content.ContentGetSupportedField(0, name, units, 256) == 8 and name.value == b"Layout", name.value
print("release archive for Linux: contents as they should be; the module loads and gives its detect string")
PY
# The archive's installer puts what lies beside it in a home of its own.
home=$out/install-home
rm -rf "$home"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" "$out/unpacked-linux/mirel/install-linux.sh" >/dev/null
"$home/.local/bin/mirel" --help | grep -q '^Usage: mirel convert' || { echo "the installed command line does not run"; exit 1; }
grep -q "^Exec=$home/.local/bin/mirel thumbnail" "$home/.local/share/thumbnailers/mirel.thumbnailer" &&
  [ -f "$home/.local/lib/mirel/libpixbufloader-mirel.so" ] && [ -f "$home/.local/share/mime/mime.cache" ] &&
  [ -f "$home/.local/lib/mirel/qt5/imageformats/libqmirel.so" ] &&
  [ -f "$home/.local/share/man/man1/mirel.1" ] && [ -f "$home/.local/share/bash-completion/completions/mirel" ] &&
  [ -f "$home/.local/share/zsh/site-functions/_mirel" ] && [ -f "$home/.config/fish/completions/mirel.fish" ] ||
  { echo "the archive's installer left out a part"; exit 1; }
rm -rf "$home"
echo "release archive for Linux: its installer puts the command line, its manual page and completions, the loaders, the entry and the types in place"
cp "$build/win64/mirel_host.exe" "$unpacked/"
shown=$("$repo/tools/wine-run.sh" 64 "$unpacked/mirel_host.exe" | tr -d '\r')
rm "$unpacked/mirel_host.exe"
grep -qx "version: $version" <<<"$shown" || { echo "the 64-bit module reports no version $version:"; echo "$shown"; exit 1; }
grep -q '^detect string: SIZE=6912|' <<<"$shown" || { echo "the 64-bit module did not load:"; echo "$shown"; exit 1; }
echo "release zip: the 64-bit module loads and reports version $version"
