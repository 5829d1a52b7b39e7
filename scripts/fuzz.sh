#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time.
#   scripts/fuzz.sh                      about 60 s per target
#   FRINGE_FUZZ_CI=1 scripts/fuzz.sh 30  what CI runs: a fixed, repeatable smoke pass
#   scripts/fuzz.sh 3600                 an hour per target
#   scripts/fuzz.sh 600 module_run       only the targets named
# Each target starts from its seed corpus (fuzz/corpus/<target>) and keeps what
# it learns in build/fuzz/corpus/<target>. A finding is written to
# build/fuzz/findings/ and the script fails; once fixed, copy the input to
# fuzz/regressions/<target>/, which every run and the replay tests read.
#
# FRINGE_FUZZ_CI=1 (what CI sets) makes the run repeatable: seed 1, a fresh
# learned corpus and a fixed number of inputs per target (the time bound still
# caps a slow machine), so that a finding fails the change that made it rather
# than a later, unrelated one. FRINGE_FUZZ_SEED picks another seed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then targets=(module_run key_strings page_loading); fi
jobs="${FRINGE_JOBS:-2}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target module_run_fuzzer key_strings_fuzzer page_loading_fuzzer

findings=build/fuzz/findings
mkdir -p "$findings"
export FRINGE_ALERT_LOG=/dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ci="${FRINGE_FUZZ_CI:-0}"
seed="${FRINGE_FUZZ_SEED:-$([ "$ci" = 1 ] && echo 1 || echo 0)}"  # 0: a new seed each run
# Inputs per target in a CI run: about ten seconds of one core each. CI guards
# against regressions; long searches are run by hand (an hour a target).
declare -A ciRuns=([module_run]=3500 [key_strings]=250000 [page_loading]=6500)
# The targets run side by side (each is one process); a run's log is shown
# when it ends. Besides its seed corpus each reads its saved regression inputs,
# so that old findings are replayed under the sanitizers here.
run_target() {
  local target="$1" corpus="build/fuzz/corpus/$1" limits=(-max_total_time="$seconds")
  if [ "$ci" = 1 ]; then
    corpus="build/fuzz/ci-corpus/$target"
    rm -rf "$corpus"
    limits+=(-runs="${ciRuns[$target]}")
  fi
  mkdir -p "$corpus"
  local inputs=("$corpus" "fuzz/corpus/$target")
  if [ -d "fuzz/regressions/$target" ]; then inputs+=("fuzz/regressions/$target"); fi
  "build/fuzz/fuzz/${target}_fuzzer" "${limits[@]}" -seed="$seed" -rss_limit_mb=2048 \
    -timeout=20 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
    "${inputs[@]}" 2>"build/fuzz/$target.log"
}
declare -A pids
for target in "${targets[@]}"; do
  echo "== $target: at most ${seconds} s, seed $seed"
  run_target "$target" &
  pids[$target]=$!
done
status=0
for target in "${targets[@]}"; do
  if ! wait "${pids[$target]}"; then
    status=1
    echo "== $target found a fault:"
    tail -n 40 "build/fuzz/$target.log"
  fi
  grep -E "^(Done|#[0-9]+ +DONE)|stat::number_of_executed_units" "build/fuzz/$target.log" |
    sed "s/^/$target: /" || true
done
exit "$status"
