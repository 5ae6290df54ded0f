#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang 16, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from the seed inputs
# in tests/fuzz/corpus/<target>/. Each target's log and any crash input go to build-fuzz/fuzz/.
# Exits non-zero when a target crashes, times out or breaks an invariant, after printing what
# it reported.
#
#   scripts/run-fuzzers.sh [seconds per target] [target ...]
#
# The default is 60 seconds for each of the four targets. Each run starts from the seeds
# alone, so that its length stays what was asked (libFuzzer runs every input it starts from
# before it looks at the clock). To build on earlier runs instead, name a folder in
# TANDRIL_FUZZ_CORPUS: each target keeps the inputs it finds in <folder>/<target>/.
# Installs nothing: the compiler and its fuzzer run-time come from scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_dos_names fuzz_dos_files fuzz_input_decoder fuzz_program)
fi
case "$seconds" in
  '' | *[!0-9]*) echo "run-fuzzers: seconds must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

build=build-fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

out="$build/fuzz"
mkdir -p "$out"
# The targets make their drives in temporary folders; a crashed run cannot remove its own,
# so all of them live in one folder that goes when this script ends.
scratch="$(mktemp -d)"
trap 'chmod -R u+rwx "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/$target"
  seeds="tests/fuzz/corpus/$target"
  if [ -n "${TANDRIL_FUZZ_CORPUS:-}" ]; then
    corpus="$TANDRIL_FUZZ_CORPUS/$target"
  else
    corpus="$scratch/corpus/$target"
  fi
  log="$out/$target.log"
  mkdir -p "$corpus" "$seeds" "$out/artifacts"
  # The program's journeys need event streams of some length from the start, and the file
  # buffers' runs their whole 96 steps (a record of 32 bytes, then one of 16 for each step).
  options=()
  [ "$target" = fuzz_program ] && options=(-len_control=0 -max_len=800)
  [ "$target" = fuzz_dos_files ] && options=(-len_control=0 -max_len=1568)
  echo "== $target: ${seconds}s, log in $log"
  status=0
  TMPDIR="$scratch" "$binary" "$corpus" "$seeds" "${options[@]}" \
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$target-" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    echo "== $target FAILED (exit $status); what it reported:"
    # The sanitizer's or the invariant's report, the stack and the input that caused it.
    grep -n -m1 -E '^==[0-9]+==|invariant broken|^ALARM|Test unit written|deadly signal' "$log" \
      | cut -d: -f1 | { read -r first || first=1; tail -n "+$((first > 5 ? first - 5 : 1))" "$log"; } \
      | head -n 120
  else
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    # Reports of the program's own errors are allowed ends of a run; show which came up.
    grep '^report:' "$log" | sort -u | sed 's/^/   /' || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "run-fuzzers: failed: ${failed[*]} (inputs in $out/artifacts)" >&2
  exit 1
fi
echo "run-fuzzers: all targets ran ${seconds}s without a fault"
