#!/usr/bin/env bash
# Prints the C/C++ lines of the tests (tests/ and fuzz/) against those of the
# product (every other top-level source folder), benchmarks counted apart.
set -euo pipefail
cd "$(dirname "$0")/.."

count() {
  # Tracked and new files alike, so a count before a commit is honest too.
  git ls-files --cached --others --exclude-standard -- "$@" |
    grep -E '\.(c|cc|cpp|cxx|h|hh|hpp)$' | while read -r f; do [ -f "$f" ] && cat "$f"; done | wc -l
}

product_dirs=()
for d in */; do
  d="${d%/}"
  case "$d" in
    tests | fuzz | bench | build | cmake | scripts | samples) ;;
    *) product_dirs+=("$d/") ;;
  esac
done

tests=$(count tests/ fuzz/)
product=$(count "${product_dirs[@]}")
bench=$(count bench/)
echo "product code (${product_dirs[*]}): $product lines"
echo "tests (tests/ fuzz/):              $tests lines"
echo "benchmarks (bench/, apart):        $bench lines"
awk -v t="$tests" -v p="$product" 'BEGIN { printf "tests / product:                   %.1f %% (target at most 33.3 %%)\n", p ? 100 * t / p : 0 }'
