#!/usr/bin/env bash
# Builds Tandril and runs every test: the normal build, then the sanitizer build. After each
# build's tests, the tests it skipped are listed with their reasons.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs=$(nproc)
# Each preset's build folder (CMakePresets.json).
declare -A folder=([default]=build [asan]=build-asan)
for preset in default asan; do
  echo "=== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests"
  status=0
  ctest --preset "$preset" -j "$jobs" || status=$?
  scripts/skipped-tests.sh "${folder[$preset]}"
  [ "$status" -eq 0 ] || exit "$status"
done
