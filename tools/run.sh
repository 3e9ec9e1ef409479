#!/usr/bin/env bash
# The main job: builds the plug-in and shows a screen file in a Lister-like
# test host under Wine.
#   tools/run.sh [--32] [FILE]
# FILE defaults to a generated sample. With an X display the host opens a
# window (F: fit on/off, L: larger only, Q: close; the plug-in's own keys
# and right-click menu work as in the file manager). Without one it runs
# under Xvfb and writes PNG pictures of the Lister window and of the
# thumbnails of FILE's folder, and prints where they are.
# --32 uses the 32-bit module, Mirel.wlx, in a 32-bit host process (WoW64),
# which takes a minute more to start (qemu).
set -euo pipefail
cd "$(dirname "$0")/.."
bits=64
if [ "${1:-}" = --32 ]; then bits=32; shift; fi
bash tools/setup.sh
bash tools/build.sh "win$bits" -- mirel_plugin mirel_host

out=build/run
mkdir -p "$out"
file=${1:-}
if [ -z "$file" ]; then
  /usr/bin/python3 tools/samples/make_samples.py "$out/samples"
  file=$out/samples/sample.scr
fi
[ -f "$file" ] || { echo "run: no file $file" >&2; exit 1; }
# Wine reaches the Linux file system through drive Z:.
wine_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }

host=build/win$bits/mirel_host.exe
if [ -n "${DISPLAY:-}" ]; then
  tools/wine-run.sh "$bits" "$host" "$(wine_path "$file")"
else
  tools/wine-run.sh "$bits" "$host" --screenshot "$(wine_path "$out/lister.bmp")" \
    --thumbnails "$(wine_path "$out/thumbnails.bmp")" "$(wine_path "$file")"
  /usr/bin/python3 - "$out/lister.bmp" "$out/thumbnails.bmp" <<'PY'
import sys
from PIL import Image
for bmp in sys.argv[1:]:
    png = bmp[:-4] + ".png"
    Image.open(bmp).save(png)
    print("picture:", png)
PY
fi
