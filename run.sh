#!/usr/bin/env bash
# Builds Tandril (release) and starts it in this terminal. Installs only what building and
# running needs (scripts/install-deps.sh run); the tests and benchmarks of the release build
# come where their libraries are installed (./test.sh installs them).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release --target tandril
exec build-release/src/tandril "$@"
