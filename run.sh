#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrel with the given files.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_BENCH=OFF
program=build/src/shell/tavrel
if [[ ! -x "$program" ]]; then
  echo "run.sh: the program is not part of this build yet; the libraries and tests are built." >&2
  exit 0
fi
exec "$program" "$@"
