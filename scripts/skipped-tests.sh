#!/usr/bin/env bash
# Lists the tests that the last ctest run in a build folder skipped, each with the reason its
# GTEST_SKIP gave, read from the run's log (Testing/Temporary/LastTest.log); prints nothing
# when none was skipped.
#   scripts/skipped-tests.sh BUILD_FOLDER
set -euo pipefail
log="${1:?a build folder}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); sub(/  # GetParam\(\).*/, ""); name = $0; next }
  /^\[  SKIPPED \] / {
    if (reading) { skipped[++n] = name; reason[n] = why }
    reading = 0; why = ""; next
  }
  reading { why = why (why == "" ? "" : " ") $0; next }
  /: Skipped$/ { reading = 1; why = "" }
  END {
    if (n == 0) exit
    printf "%d skipped, with the reason each gave:\n", n
    for (i = 1; i <= n; i++) printf "  %s: %s\n", skipped[i], (reason[i] == "" ? "(no reason given)" : reason[i])
  }' "$log"
