#!/usr/bin/env bash
# Builds Tandril (release) and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tandril
exec build-release/src/tandril "$@"
