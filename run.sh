#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrel with the given files. Until the player's
# windows exist the program starts its application framework, says so and ends.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF
program=build/src/shell/tavrel
exec "$program" "$@"
