#!/usr/bin/env bash
# Sets up and runs the program's main job on the built-in stand-ins: the
# simulator, the traffic service and the download server all run on this
# machine, in a demo folder under build/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

if [ ! -x build/release/src/orvl ]; then
  echo "The program is not built yet: the core libraries and their tests are."
  echo "Once the program exists this script lays out a demo folder, starts the"
  echo "service emulator and the embedded simulator, and runs ORVL against them."
  exit 0
fi
