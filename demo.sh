#!/usr/bin/env bash
# Builds the programs only (no tests, so no test framework) and shows the
# guard's main job on a sandbox: a copy of the example configuration
# directory and a clock file standing in the hour of the spring change of
# the example event file's year. The machine's own clock is never touched.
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

export KRONWAVE=$demo/config/ KRONWAVE_CLOCK=$demo/clock
export PATH=$PWD/build/bin:$PATH
cd "$demo/config"

show() {
  echo
  echo "\$ $*"
  "$@"
}
echo "The clock file stands at: $(cat "$demo/clock")"
show kronwave -I
if command -v wavewarden >/dev/null; then
  show wavewarden -A
  show kronwave -I
  show kronwave -S
fi
echo
echo "The clock file now stands at: $(cat "$demo/clock")"
echo "Configuration line 1: $(head -n 1 Kronwave.cfg | tr -d '\r')"
if [ -f Kronwave.log ]; then
  echo "The log:"
  tr -d '\r' < Kronwave.log
fi
