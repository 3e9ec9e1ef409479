#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds all three
# configurations and runs every test (native, 64-bit Wine, 32-bit Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
status=0
ctest --test-dir build --output-on-failure -j2 --timeout 2400 || status=$?
# Screenshots the Windows tests left, as PNG files for a person to look at.
for shot in build/win*/*.bmp; do
  [ -e "$shot" ] || continue
  /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' "$shot" "${shot%.bmp}.png" &&
    echo "screenshot: ${shot%.bmp}.png"
done
exit $status
