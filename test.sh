#!/usr/bin/env bash
# Builds everything and runs every test (CMake preset "release", in build/).
# With --sanitize, the same tests run on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "sanitize", in build-sanitize/).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup

preset=release
if [ "${1:-}" = "--sanitize" ]; then
  preset=sanitize
fi
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
