#!/usr/bin/env bash
# Installs everything the build, the tests and the tool need on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake ninja-build g++ make pkg-config git ca-certificates \
  googletest libgtest-dev libbenchmark-dev \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 \
  libvips-dev libcli11-dev nlohmann-json3-dev zlib1g-dev libcpp-httplib-dev \
  chromium help2man dpkg-dev \
  icoutils clang-format cmake-format python3 valgrind file procps \
  clang libclang-rt-14-dev lld >/dev/null
# Node.js and npm drive the browser test; a machine with its own Node.js (which
# carries npm) keeps it, since Debian's npm conflicts with such a build.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi
