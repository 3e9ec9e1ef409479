#!/usr/bin/env bash
# The main job: builds the plug-in and loads it under Wine the way a lister
# host does, printing what the module reports.
#   tools/run.sh        the 64-bit module, Mirel.wlx64
#   tools/run.sh --32   the 32-bit module, Mirel.wlx, under 32-bit Wine; its
#                       first run on a machine takes 15-30 minutes (qemu)
set -euo pipefail
cd "$(dirname "$0")/.."
bits=64
if [ "${1:-}" = --32 ]; then bits=32; shift; fi
bash tools/setup.sh
bash tools/build.sh "win$bits"
tools/wine-run.sh "$bits" "build/win$bits/mirel_host.exe" "$@"
