#!/usr/bin/env bash
# The user guide's pictures, made with the 64-bit module as a user sees it:
#   tools/screenshots.sh OUT_FOLDER [BUILD_FOLDER]
# viewer.png (the test host's Lister window with a generated sample),
# thumbnails.png (the thumbnails of the generated samples' folder: screens,
# snapshots, tapes) and options-dialog.png (the dialog as the test suite
# opens it). BUILD_FOLDER (default build/win64) must hold the host and the
# test program. `bash tools/screenshots.sh docs/images` renews the guide's.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$1")
build=$(realpath -m "${2:-$repo/build/win64}")
work=$build/screenshot-work
rm -rf "$work"
mkdir -p "$work" "$out"
wine_path() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }
/usr/bin/python3 "$repo/tools/samples/make_samples.py" "$work/samples" >/dev/null
"$repo/tools/wine-run.sh" 64 "$build/mirel_host.exe" --screenshot "$(wine_path "$work/viewer.bmp")" \
  --thumbnails "$(wine_path "$work/thumbnails.bmp")" "$(wine_path "$work/samples/sample.scr")" >/dev/null
rm -f "$build/options-dialog.bmp"
"$repo/tools/wine-run.sh" 64 "$build/mirel_tests.exe" \
  --gtest_filter=OptionsDialog.AboutTextAndAScreenshotOfTheDialog >/dev/null
mv "$build/options-dialog.bmp" "$work/options-dialog.bmp"
/usr/bin/python3 - "$work" "$out" <<'PY'
import os, sys
from PIL import Image
work, out = sys.argv[1:]
for name in ("viewer", "thumbnails", "options-dialog"):
    with Image.open(os.path.join(work, name + ".bmp")) as image:
        assert image.size[0] > 200 and image.size[1] > 90, f"{name}: {image.size}"
        assert len(image.getcolors(1 << 16) or range(1 << 16)) > 4, f"{name}: a blank picture"
        image.save(os.path.join(out, name + ".png"), optimize=True)
    print("screenshot:", os.path.join(out, name + ".png"))
PY
