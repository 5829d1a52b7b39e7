#!/usr/bin/env bash
# Line coverage of the product code by the test suite (gcov through gcovr).
#   scripts/coverage.sh            build the coverage preset, run the tests, print the summary
# The per-file table is written to build/coverage/coverage.txt. The soak is left
# out: it repeats the fuzz target's checks and would only slow the count.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${FRINGE_JOBS:-2}"
# Checked first: the build and the tests take a quarter of an hour.
if ! command -v gcovr >/dev/null; then
  echo "coverage: gcovr is not installed (Debian: apt-get install gcovr)" >&2
  exit 1
fi

cmake --preset coverage >/dev/null
cmake --build --preset coverage -j "$jobs"
find build/coverage -name '*.gcda' -delete
ctest --preset coverage -j "$jobs" -LE soak >build/coverage/ctest.log 2>&1 ||
  { tail -n 40 build/coverage/ctest.log; echo "coverage: the tests fail" >&2; exit 1; }

# Product folders only: the tests, fuzz targets and benchmarks are not measured.
product='^(module|standin|pageanalysis|synth|app|tools)/'
gcovr --root . --object-directory build/coverage --filter "$product" \
  --txt build/coverage/coverage.txt --print-summary | grep -E '^(lines|functions|branches):'
echo "coverage: per-file table in build/coverage/coverage.txt"
