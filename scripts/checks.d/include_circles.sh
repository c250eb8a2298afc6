#!/usr/bin/env bash
# No two subsystem folders of src/ include each other in a circle: each
# subsystem hands its results up or takes plain values, so where its room
# ends stays clear. Lists every circle; fails on one that spans folders.
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 scripts/include_circles.py --quiet
