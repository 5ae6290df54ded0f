#!/usr/bin/env bash
# Formats every C++ source and header of the project in the house style (.clang-format).
# With --check it changes nothing and fails, naming each file, when one is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-16
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  bad=()
  for f in "${files[@]}"; do
    "$formatter" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    printf 'not formatted (run scripts/format.sh): %s\n' "${bad[@]}" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files formatted"
else
  "$formatter" -i "${files[@]}"
fi
