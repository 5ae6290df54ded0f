#!/usr/bin/env bash
# Checks that every #include "..." in src/, tests/ and bench/ keeps to the layer order, with
# the targets' links in CMake as the one source of truth: a file may include the headers of
# its own target and of the targets that target links, which are the include folders CMake
# gives the target (each library's include folder in the build tree holds only its own
# headers: tandril_public_headers in CMakeLists.txt). A source file belongs to the targets
# that compile it; a header of src/ to the target that exposes it; another header (a test's or
# a benchmark's own) to the targets that compile the sources beside it, or else to those of
# the files that include it. Files under src/ name every header "module/header.h"; tests and
# benchmarks may also include a header beside them by its bare name.
#
# The project is configured into a temporary folder with the tests and the benchmarks, and
# again with clang for the fuzz targets; CMake's file API gives each target's sources and
# include folders. Prints one line per include that breaks the order (file, line, the
# include, why) and exits 1 when there is any; exits 0 when there is none, 2 when the project
# cannot be configured.
#
#   scripts/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

for tool in cmake ninja jq clang++-16; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-layers: $tool is needed (scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Configures the project into $work/$1 with the remaining arguments and prints one line per
# compiled source of the project: its target, its path below the project and its include
# folders joined by ':', separated by tabs.
compiled_sources() {
  local build="$work/$1"
  shift
  mkdir -p "$build/.cmake/api/v1/query"
  touch "$build/.cmake/api/v1/query/codemodel-v2"
  if ! cmake -S "$root" -B "$build" -G Ninja "$@" >"$build.log" 2>&1; then
    echo "check-layers: the project does not configure with $*:" >&2
    cat "$build.log" >&2
    return 2
  fi
  local reply="$build/.cmake/api/v1/reply"
  jq -r '.configurations[0].targets[].jsonFile' "$reply"/codemodel-v2-*.json |
    while read -r file; do
      jq -r '. as $t | .sources[]? | select(.compileGroupIndex != null)
               | select(.path | startswith("/") | not)
               | [$t.name, .path,
                  ([$t.compileGroups[.compileGroupIndex].includes[]?.path] | join(":"))]
               | @tsv' "$reply/$file"
    done
}

declare -A folders_of_target   # target -> its include folders, ':'-separated
declare -A targets_of_file     # file -> its targets, ' '-separated
declare -A targets_in_folder   # folder of compiled sources -> their targets
add_word() {  # add_word <array name> <key> <word>: adds the word once
  local -n map="$1"
  [[ " ${map[$2]:-} " == *" $3 "* ]] || map[$2]="${map[$2]:+${map[$2]} }$3"
}
sources=$(compiled_sources main -DTANDRIL_TESTS=ON -DTANDRIL_BENCH=ON) || exit 2
fuzz_sources=$(compiled_sources fuzz -DCMAKE_CXX_COMPILER=clang++-16 -DTANDRIL_FUZZ=ON \
  -DTANDRIL_TESTS=OFF) || exit 2
while IFS=$'\t' read -r target path folders; do
  [ -n "$target" ] || continue
  # The fuzz build's folders stand for the same targets as the main build's.
  folders="${folders//$work\/fuzz\//$work/main/}"
  folders_of_target[$target]="$folders"
  add_word targets_of_file "$path" "$target"
  add_word targets_in_folder "$(dirname "$path")" "$target"
done <<<"$sources"$'\n'"$fuzz_sources"

# The owner of an include folder: the target of a folder the build made for one, or the
# folder itself below the project ("tests", "bench").
owner_of_folder() {
  if [[ "$1" == "$work"/main/include/* ]]; then
    local rest="${1#"$work"/main/include/}"
    echo "${rest%%/*}"
  else
    echo "${1#"$root"/}"
  fi
}

# The headers of src/ by the target that exposes them: the links of its include folder.
declare -A target_of_header
while IFS= read -r link; do
  header=$(realpath -s --relative-to="$root" "$(readlink "$link")")
  target_of_header[$header]=$(owner_of_folder "$link")
done < <(find "$work/main/include" -type l -name '*.h')

# Every include folder of the project, for naming the owner of a header that was refused.
declare -A every_folder
for target in "${!folders_of_target[@]}"; do
  IFS=: read -ra list <<<"${folders_of_target[$target]}"
  for folder in "${list[@]}"; do every_folder[$folder]=1; done
done

declare -A includer_targets  # a header of tests/ or bench/ -> the targets of its includers

# Checks the includes of file $1 (a path below the project) as a file of targets $2; prints
# the refused ones. With $3 = record, also notes the targets of every local header it
# includes.
check_file() {
  local file="$1" targets="$2" record="${3:-}"
  local from="${targets%% *}" dir
  dir=$(dirname "$file")
  local allowed=() target list
  for target in $targets; do
    IFS=: read -ra list <<<"${folders_of_target[$target]:-}"
    allowed+=("${list[@]}")
  done
  local number text included folder found why owner
  while IFS=: read -r number text; do
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    found=""
    if [[ "$file" != src/* && -e "$dir/$included" ]]; then
      found="$dir/$included"
    else
      for folder in "${allowed[@]}"; do
        if [ -e "$folder/$included" ]; then
          found="$folder/$included"
          break
        fi
      done
    fi
    if [ -n "$found" ]; then
      found=$(realpath -s --relative-to="$root" "$found")
      if [ "$record" = record ] && [[ "$found" == tests/* || "$found" == bench/* ]]; then
        for target in $targets; do add_word includer_targets "$found" "$target"; done
      fi
      continue
    fi
    why=""
    for folder in "${!every_folder[@]}"; do
      if [ -e "$folder/$included" ]; then
        owner=$(owner_of_folder "$folder")
        if [[ ":${folders_of_target[$owner]:-}:" == *":$work/main/include/$from:"* ]]; then
          why="runs up from $from to $owner, which links $from"
        else
          why="$from does not link $owner"
        fi
        break
      fi
    done
    if [ -z "$why" ]; then
      if [ -e "$dir/$included" ]; then
        why="names no module: headers of src/ are included as \"module/header.h\""
      else
        why="names no header that $from may include"
      fi
    fi
    echo "$file:$number: #include \"$included\": $why"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
}

# The files to check: every source and header under src/, tests/ and bench/.
mapfile -t files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

report="$work/report"
: >"$report"
# Compiled sources first, so that the headers of tests and benchmarks know their includers.
for file in "${files[@]}"; do
  [ -n "${targets_of_file[$file]+set}" ] && check_file "$file" "${targets_of_file[$file]}" record >>"$report"
done
for file in "${files[@]}"; do
  [ -n "${targets_of_file[$file]+set}" ] && continue
  if [[ "$file" == src/* ]]; then
    targets="${target_of_header[$file]:-}"
  else
    targets="${targets_in_folder[$(dirname "$file")]:-${includer_targets[$file]:-}}"
  fi
  if [ -z "$targets" ]; then
    echo "$file: the file is in no target" >>"$report"
    continue
  fi
  check_file "$file" "$targets" >>"$report"
done

if [ -s "$report" ]; then
  sort -t: -k1,1 -k2,2n "$report"
  exit 1
fi
echo "check-layers: every include in src/, tests/ and bench/ keeps to the targets' links"
