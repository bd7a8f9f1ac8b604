#!/usr/bin/env bash
# Installs what is missing, builds everything with tests and runs every test headless.
# A second build runs the lower libraries' tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (skip it with TAVREL_SANITIZER_PASS=0 for a quicker local run).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-packages.sh
# The value-text tests check that texts ignore a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "de_DE.UTF-8 could not be generated; the tests that need it are skipped"
fi
export QT_QPA_PLATFORM=offscreen
scripts/start-pulseaudio.sh

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j "${TAVREL_JOBS:-$(nproc)}"

if [[ "${TAVREL_SANITIZER_PASS:-1}" != 0 ]]; then
  sanitized=(core mox media)
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=address,undefined \
        -DTAVREL_BUILD_BENCH=OFF >/dev/null
  targets=()
  # The whole target list is read first: grep -q closing the pipe early would fail it under pipefail.
  all_targets=$(ninja -C build-asan -t targets all)
  for lib in "${sanitized[@]}"; do
    grep -q "^tavrel_${lib}_tests:" <<<"$all_targets" && targets+=("tavrel_${lib}_tests")
  done
  cmake --build build-asan -j "${TAVREL_JOBS:-$(nproc)}" --target "${targets[@]}"
  labels=$(IFS='|'; echo "${targets[*]}" | sed -e 's/tavrel_//g' -e 's/_tests//g')
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "${TAVREL_JOBS:-$(nproc)}" -L "^(${labels})\$"
fi

# A short libFuzzer run of the media layer's open and index path (clang builds only; skip with
# TAVREL_FUZZ_PASS=0, length in TAVREL_FUZZ_SECONDS).
if [[ "${TAVREL_FUZZ_PASS:-1}" != 0 ]]; then
  scripts/run-fuzzers.sh
fi

# The worker-thread, dispatcher and HTTP tests once more under ThreadSanitizer (Qt itself is not
# instrumented, so only tests whose threads meet in our own code run here).
if [[ "${TAVREL_SANITIZER_PASS:-1}" != 0 ]]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=thread -DTAVREL_BUILD_BENCH=OFF >/dev/null
  cmake --build build-tsan -j "${TAVREL_JOBS:-$(nproc)}" --target tavrel_app_tests
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "${TAVREL_JOBS:-$(nproc)}" -L '^app$' -R '^(DWorkerThreadTest|DMainThreadDispatcherTest|DHttpSessionTest|SendHttpRequestAsyncTest)\.'
fi
