#!/usr/bin/env bash
# Builds every preset and runs every test: native, valgrind, the fuzz targets
# for a bounded time, sanitizers, Windows under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${FRINGE_JOBS:-2}"

# Each step is stamped with the time since the start, so a slow step shows.
say() { printf '== [%dm%02ds] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$*"; }

run_preset() {
  local preset="$1"
  say "$preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  say "$preset: test"
  # Under Wine a test process now and then fails to start at all (it ends within
  # milliseconds, having printed nothing); such a test gets one more start there.
  # A test that really fails fails both times.
  local repeat=()
  if [ "$preset" = windows ]; then repeat=(--repeat until-pass:2); fi
  ctest --preset "$preset" -j "$jobs" "${repeat[@]}"
}

say "layers: every include points down the layers"
python3 scripts/check-layers.py
say "browser test: playwright-core from the committed lock file (no browser download)"
if command -v npm >/dev/null; then
  (cd tests/review/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
run_preset release
say "package: build the Debian package and check it"
FRINGE_JOBS="$jobs" bash scripts/package-check.sh
say "memcheck: one complete run under valgrind"
bash scripts/memcheck.sh
say "fuzz: every target for a bounded time"
FRINGE_JOBS="$jobs" FRINGE_FUZZ_CI=1 bash scripts/fuzz.sh "${FRINGE_FUZZ_SECONDS:-30}"
run_preset asan
bash scripts/wine-prefix.sh
run_preset windows
WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/fringe-wine-prefix}" wineserver -k >/dev/null 2>&1 || true
say "format"
bash scripts/check-format.sh
say "tests against product code"
bash scripts/test-ratio.sh
say "all presets passed"
