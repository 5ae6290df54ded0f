#!/usr/bin/env bash
# Formats every C++ source and header of the project in the house style (.clang-format),
# naming each file it changed, or saying that none needed it.
# With --check it changes nothing and fails, naming each file, when one is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-16
mapfile -t files < <(git ls-files '*.cpp' '*.h')
unformatted=()
for f in "${files[@]}"; do
  "$formatter" --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -eq 0 ]; then
  echo "format: all ${#files[@]} files already formatted, nothing changed"
elif [ "${1:-}" = "--check" ]; then
  printf 'not formatted (run scripts/format.sh): %s\n' "${unformatted[@]}" >&2
  exit 1
else
  "$formatter" -i "${unformatted[@]}"
  printf 'format: formatted %s\n' "${unformatted[@]}"
fi
