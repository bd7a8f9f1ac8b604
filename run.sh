#!/usr/bin/env bash
# Installs what is missing, builds the program (without its tests and benchmarks) and starts Tavrel:
# each file given opens in a player window of its own; without a file the welcome window lists the
# recent files. ./test.sh builds into the same folder with the same compile options (unity batches,
# line tables only) and adds the tests whatever this left there, so neither rebuilds the other's
# objects.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh
source scripts/build-options.sh
scripts/build.sh build "${release_build[@]}" -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF
program=build/src/shell/tavrel
exec "$program" "$@"
