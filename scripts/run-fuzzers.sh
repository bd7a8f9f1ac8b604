#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (AddressSanitizer and UBSan) and runs each
# for a short time on a seed corpus (generated media fixtures, small XML texts). Skipped when clang is
# not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${TAVREL_FUZZ_SECONDS:-60}
if ! command -v clang++ >/dev/null; then
  echo "run-fuzzers: clang++ not installed, skipped"
  exit 0
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVREL_SANITIZE=address,undefined -DTAVREL_BUILD_FUZZERS=ON -DTAVREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "${TAVREL_JOBS:-$(nproc)}" --target tavrel_mox_fuzzer tavrel_core_fuzzer
scripts/make-fixtures.sh build-fuzz/fixtures
corpus=build-fuzz/corpus/mox
mkdir -p "$corpus"
for f in tone.wav truncated.mov dropframe.mov captions.mov subtitles.srt captions.scc; do
  cp -n "build-fuzz/fixtures/$f" "$corpus/" 2>/dev/null || true
done
head -c 65536 build-fuzz/fixtures/mpeg2.ts > "$corpus/mpeg2-head.ts"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  build-fuzz/tests/mox/tavrel_mox_fuzzer -seed=1 -max_total_time="$seconds" -max_len=262144 -timeout=20 \
  -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 "$corpus" 2>&1 | tail -n 15

# The core's XML and value-text parsers, seeded with a few small documents and texts.
core_corpus=build-fuzz/corpus/core
mkdir -p "$core_corpus"
printf '%s' '<r><x Platform="Mac"/><y Platform="Mac,Win" Width="1" Width-Win="10"/></r>' > "$core_corpus/platform.xml"
printf '%s' '<?xml version="1.0"?><!DOCTYPE a><a Frame="0,0,10,20" Color="255,0,0,127.5"><![CDATA[x]]><!-- c --><key>A</key><string>1</string></a>' > "$core_corpus/nodes.xml"
printf '%s' '1.5e3,2, 3,4' > "$core_corpus/numbers.txt"
printf '%s' '<Object Name="a" Frame.x="3" On="!{Enabled}" Big="=GreaterThan({Count},2)" P="{Path}"><Object/>t</Object>' > "$core_corpus/object.xml"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  build-fuzz/tests/core/tavrel_core_fuzzer -seed=1 -max_total_time="${TAVREL_CORE_FUZZ_SECONDS:-30}" -max_len=65536 \
  -timeout=20 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ -print_final_stats=1 "$core_corpus" 2>&1 | tail -n 5
