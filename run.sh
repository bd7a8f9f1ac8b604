#!/usr/bin/env bash
# Installs what is missing, builds the program (without its tests and benchmarks) and starts Tavrel:
# each file given opens in a player window of its own; without a file the welcome window lists the
# recent files. ./test.sh builds into the same folder and adds the tests whatever this left there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF
program=build/src/shell/tavrel
exec "$program" "$@"
