#!/usr/bin/env bash
# Checks that every #include "..." in the sources keeps to the layer order: a file includes
# the headers of its own module and of the modules that its module may include (the table
# below, the same arrows as the targets' links), nothing above it and nothing beside it.
# Prints one line per include that breaks the order (file, line, the include, why) and exits
# 1 when there is any; exits 0 when there is none.
#
#   scripts/check-layers.sh [folder]     (default: src)
set -euo pipefail
cd "$(dirname "$0")/.."

# The modules and what each may include besides its own headers ("-": nothing of ours, "*":
# anything). The level orders the layers, lowest first, so that a refused include can be
# told running up (to a higher level), sideways (the same level) or down to a module not
# linked.
readonly layers='
# module          level   may include
dos               0       -
errors            1       dos
forms             2       dos errors
forms_terminal    3       forms errors dos
filesvc           2       dos errors
frame             4       forms errors filesvc dos
filecopy          3       filesvc errors dos
mainwin           5       frame forms errors filesvc dos
copymove          5       filecopy frame forms errors filesvc dos
info              5       frame forms errors filesvc dos
program           6       *
'

# Which module a path of the sources folder belongs to, the first pattern that matches
# winning: a source file by where it lies, a header also as an include line spells it.
readonly places='
# path                    module
errors/*                  errors
forms/terminal/*          forms_terminal
forms/*                   forms
dos/*                     dos
filesvc/*                 filesvc
frame/*                   frame
copymove/filecopy/*       filecopy
copymove/*                copymove
mainwin/*                 mainwin
info/*                    info
program_windows.*         program
main.cpp                  program
'

root="${1:-src}"
if [ ! -d "$root" ]; then
  echo "check-layers: no folder '$root'" >&2
  exit 2
fi

declare -A level allowed
while read -r module rank uses; do
  [[ -z "$module" || "$module" == \#* ]] && continue
  level[$module]=$rank
  allowed[$module]=$uses
done <<<"$layers"

patterns=()
owners=()
while read -r pattern module; do
  [[ -z "$pattern" || "$pattern" == \#* ]] && continue
  if [ -z "${level[$module]+set}" ]; then
    echo "check-layers: '$pattern' belongs to '$module', which is not in the table of layers" >&2
    exit 2
  fi
  patterns+=("$pattern")
  owners+=("$module")
done <<<"$places"

# Prints the module of a path relative to the sources folder, or nothing.
module_of() {
  local i
  for i in "${!patterns[@]}"; do
    # Unquoted on the right: a glob, whose * also matches a /.
    # shellcheck disable=SC2053
    if [[ "$1" == ${patterns[$i]} ]]; then
      echo "${owners[$i]}"
      return
    fi
  done
}

# Why module $1 may not include module $2, or nothing when it may.
refusal() {
  local from="$1" to="$2"
  [[ "$from" == "$to" ]] && return
  local uses=" ${allowed[$from]} "
  [[ "$uses" == " * " || "$uses" == *" $to "* ]] && return
  local may="${allowed[$from]}"
  [[ "$may" == "-" ]] && may="nothing of ours"
  if ((level[$to] > level[$from])); then
    echo "runs up from $from to $to; $from may include $may"
  elif ((level[$to] == level[$from])); then
    echo "runs sideways from $from to $to; $from may include $may"
  else
    echo "$from does not link $to; $from may include $may"
  fi
}

status=0
while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  line="${rest%%:*}"
  included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"${rest#*:}")
  from=$(module_of "${file#"$root"/}")
  to=$(module_of "$included")
  why=""
  if [ -z "$from" ]; then
    why="the file is in no module of the table"
  elif [ -z "$to" ]; then
    why="names no module: headers are included as \"module/header.h\""
  else
    why=$(refusal "$from" "$to")
  fi
  if [ -n "$why" ]; then
    echo "$file:$line: #include \"$included\": $why"
    status=1
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root" \
           --include='*.h' --include='*.cpp' | sort -t: -k1,1 -k2,2n)

if [ "$status" -eq 0 ]; then
  echo "check-layers: every include in $root/ keeps to the layer order"
fi
exit "$status"
