#!/usr/bin/env bash
# Installs what the project needs, builds the release and the sanitizer
# configurations and runs every test in both. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# Each phase reports the minutes and seconds since the start.
stamp() { echo "=== [$((SECONDS / 60))m$((SECONDS % 60))s] $*"; }
for preset in release sanitize; do
  stamp "${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

for preset in release sanitize; do
  stamp "${preset}: tests"
  ctest --preset "$preset" -j "$jobs"
done

# Extra checks that need their own build (fuzzing, screenshots) are run by
# the scripts in scripts/checks.d, in name order.
if [ -d scripts/checks.d ]; then
  for check in scripts/checks.d/*.sh; do
    [ -e "$check" ] || continue
    stamp "check: $(basename "$check")"
    "$check"
  done
fi
stamp "all tests passed"
