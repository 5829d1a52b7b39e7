#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format makes of it, or a CMake
# file from what cmake-format makes of it (settings in .cmake-format.yaml).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror
git ls-files '*CMakeLists.txt' '*.cmake' | xargs -r cmake-format --check
