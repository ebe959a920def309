#!/usr/bin/env bash
# Builds the programs only (no tests, so no test framework) and shows the
# guard's main job on a sandbox: a copy of the example configuration
# directory and a clock file standing in the hour of the spring change of
# the example event file's year; then the same change by hand with the
# tool, which switches only while the guard is OFF. The machine's own
# clocks are never touched: every run names the clock file, a stand-in
# system clock and a stand-in adjtime file inside the sandbox.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup --build
cmake --preset programs >/dev/null
cmake --build --preset programs -j "$(nproc)" >/dev/null

demo=$PWD/demo
rm -rf "$demo"
mkdir -p "$demo"
cp -r example "$demo/config"
echo "1995-03-26 02:00:05" > "$demo/clock"
echo "1995-03-26 01:00:05" > "$demo/system-clock"
printf '0.0 0 0\n0\nLOCAL\n' > "$demo/adjtime"
export KRONWAVE=$demo/config/ KRONWAVE_CLOCK=$demo/clock
export KRONWAVE_SYSTEM_CLOCK=$demo/system-clock KRONWAVE_ADJTIME=$demo/adjtime
export PATH=$PWD/build/bin:$PATH
cd "$demo/config"

show() {
  echo
  echo "\$ $*"
  "$@"
}
echo "The clock file stands at: $(cat "$demo/clock") (winter time, line 1 W)"
# The guard (line 2 ON) makes the spring change by itself.
show kronwave -I
show wavewarden -A
show kronwave -I
# By hand the tool switches only while the guard is OFF: back to winter time
# and forward again, so that the clock ends on the change the guard made.
show wavewarden OFF
show kronwave -W
show kronwave -S
echo
echo "The clock file now stands at: $(cat "$demo/clock")"
echo "Configuration line 1: $(head -n 1 Kronwave.cfg | tr -d '\r')"
echo "The log:"
tr -d '\r' < Kronwave.log
