#!/usr/bin/env bash
# Builds everything and runs every test (CMake preset "release", in build/).
#   --sanitize  the same tests on a build with AddressSanitizer and
#               UndefinedBehaviorSanitizer (preset "sanitize", in
#               build-sanitize/)
#   --verbose   show the build's and ctest's whole output as it comes
# Without --verbose the build's and ctest's output go to log files in the
# build directory, whose paths are printed; a run ends with ctest's closing
# lines (the count of passed and failed tests, the failing tests' names),
# and a build that fails shows the end of its log.
set -euo pipefail
cd "$(dirname "$0")"

preset=release
verbose=false
for arg in "$@"; do
  case $arg in
    --sanitize) preset=sanitize ;;
    --verbose) verbose=true ;;
    *)
      echo "usage: ./test.sh [--sanitize] [--verbose]" >&2
      exit 2
      ;;
  esac
done
build_dir=$PWD/build
if [ "$preset" = sanitize ]; then
  build_dir=$PWD/build-sanitize
fi
# The lines of a failing build's log shown without --verbose.
BUILD_LOG_TAIL=60
# The lines shown when ctest ends before its closing lines.
TEST_LOG_TAIL=20

tools/setup
jobs=$(nproc)
cmake --preset "$preset" >/dev/null
build_log=$build_dir/build-output.log
test_log=$build_dir/test-output.log

if $verbose; then
  cmake --build --preset "$preset" -j "$jobs" 2>&1 | tee "$build_log"
else
  echo "Building (preset $preset; log: $build_log)"
  if ! cmake --build --preset "$preset" -j "$jobs" >"$build_log" 2>&1; then
    tail -n "$BUILD_LOG_TAIL" "$build_log"
    echo "The build failed; its whole output: $build_log"
    exit 1
  fi
fi

if $verbose; then
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$test_log"
  exit "${PIPESTATUS[0]}"
fi
echo "Testing (log: $test_log)"
status=0
ctest --preset "$preset" -j "$jobs" >"$test_log" 2>&1 || status=$?
if grep -q '^[0-9]*% tests passed, ' "$test_log"; then
  sed -n '/^[0-9]*% tests passed, /,$p' "$test_log"
else
  tail -n "$TEST_LOG_TAIL" "$test_log"
fi
if [ "$status" -ne 0 ]; then
  echo "Each test's output: $test_log; the same run with every line: ./test.sh --verbose"
fi
exit "$status"
