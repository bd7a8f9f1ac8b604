#!/usr/bin/env bash
# Prints, one a line, the environment assignments with which the tests of a build run: the options and
# suppressions of the sanitizers the build was configured with (TAVREL_SANITIZE in its CMake cache),
# nothing for a build without them. test.sh and repeat-tests.sh run every sanitized test with these.
#   scripts/sanitizer-env.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: sanitizer-env.sh BUILD_DIR}
sanitize=$(sed -n 's/^TAVREL_SANITIZE:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
if [[ ,$sanitize, == *,address,* ]]; then
  echo "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  echo "LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp"
fi
if [[ ,$sanitize, == *,undefined,* ]]; then
  echo "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
fi
if [[ ,$sanitize, == *,thread,* ]]; then
  echo "TSAN_OPTIONS=halt_on_error=1:suppressions=$PWD/tests/playback/tsan.supp"
fi
