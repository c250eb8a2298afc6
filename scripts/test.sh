#!/usr/bin/env bash
# Installs what the project needs, builds the release and the sanitizer
# configurations and runs every test in both. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
for preset in release sanitize; do
  echo "=== ${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

for preset in release sanitize; do
  echo "=== ${preset}: tests"
  ctest --preset "$preset" -j "$jobs"
done

# Extra checks that need their own build (fuzzing, screenshots) are run by
# the scripts in scripts/checks.d, in name order.
if [ -d scripts/checks.d ]; then
  for check in scripts/checks.d/*.sh; do
    [ -e "$check" ] || continue
    echo "=== check: $(basename "$check")"
    "$check"
  done
fi
echo "=== all tests passed"
