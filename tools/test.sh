#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds all three
# configurations and runs every test (native, 64-bit Wine, 32-bit Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
# The 32-bit tests run as one slow emulated process; start it first.
ctest --test-dir build --output-on-failure -j2 --timeout 1800
