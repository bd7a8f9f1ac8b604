#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (AddressSanitizer and UBSan) and runs each
# for a short time on a seed corpus of generated fixtures. Skipped when clang is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${TAVREL_FUZZ_SECONDS:-60}
if ! command -v clang++ >/dev/null; then
  echo "run-fuzzers: clang++ not installed, skipped"
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVREL_SANITIZE=address,undefined -DTAVREL_BUILD_FUZZERS=ON -DTAVREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target tavrel_mox_fuzzer
scripts/make-fixtures.sh build-fuzz/fixtures
corpus=build-fuzz/corpus/mox
mkdir -p "$corpus"
for f in tone.wav truncated.mov dropframe.mov captions.mov subtitles.srt captions.scc; do
  cp -n "build-fuzz/fixtures/$f" "$corpus/" 2>/dev/null || true
done
head -c 65536 build-fuzz/fixtures/mpeg2.ts > "$corpus/mpeg2-head.ts"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  build-fuzz/tests/mox/tavrel_mox_fuzzer -max_total_time="$seconds" -max_len=262144 -timeout=20 \
  -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 15
