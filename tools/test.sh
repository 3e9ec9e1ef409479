#!/usr/bin/env bash
# The whole test suite: installs what is missing, prepares the Wine prefix
# and session beside the builds, builds all three configurations and runs
# every test (native, 64-bit Wine, and in a 32-bit process what differs by
# bitness).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
bash tools/setup.sh
bash tools/wine-prepare.sh 64 32 &
prepare=$!
bash tools/build.sh
echo "test: built in $((SECONDS - start)) s"
if ! wait $prepare; then
  echo "test: Wine could not be prepared; no test runs" >&2
  exit 1
fi
echo "test: built and Wine ready after $((SECONDS - start)) s"
status=0
ctest --test-dir build --output-on-failure -j2 || status=$?
# Screenshots the Windows tests left, as PNG files for a person to look at.
for shot in build/win*/*.bmp; do
  [ -e "$shot" ] || continue
  /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' "$shot" "${shot%.bmp}.png" &&
    echo "screenshot: ${shot%.bmp}.png"
done
echo "test: $((SECONDS - start)) s in all"
exit $status
