#!/usr/bin/env bash
# The main job: builds both plug-in modules and loads each under Wine the way
# a lister host does, printing what the module reports.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh win64 win32
tools/wine-run.sh 64 build/win64/mirel_host.exe "$@"
tools/wine-run.sh 32 build/win32/mirel_host.exe "$@"
