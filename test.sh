#!/usr/bin/env bash
# Installs what is missing, checks the sources' layout, builds everything with tests and runs every
# test headless.
# Further builds run the lower libraries' tests under AddressSanitizer and UndefinedBehaviorSanitizer
# and the threaded ones under ThreadSanitizer (skip them with TAVREL_SANITIZER_PASS=0 for a quicker
# local run), and the libFuzzer targets get a short run (TAVREL_FUZZ_PASS=0 skips it).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${TAVREL_JOBS:-$(nproc)}

# stage <name> <command> [args...]: one stage of the run. Its seconds are noted, and at the end of the
# run (also a failed one) one line per stage says how long it took, so a slow stage is seen at once, and
# how many CPU seconds its processes used, from which its time on a machine with fewer cores follows.
stage_lines=()
stage_name=
stage_start=0
stage_cpu_start=0
times_file=$(mktemp "${TMPDIR:-/tmp}/tavrel-times.XXXXXX")
# read_cpu: cpu_now becomes the CPU seconds (user and system, in hundredths) of this shell's finished
# child processes so far. times runs in this shell itself: in a command substitution it would count
# the subshell's children only.
cpu_now=0
read_cpu() {
  times >"$times_file"
  cpu_now=$(tail -n 1 "$times_file" |
    awk '{ s = 0; for (i = 1; i <= 2; ++i) { split($i, p, "m"); s += p[1] * 60 + p[2] } printf "%d", s * 100 }')
}
# add_stage_line [suffix]: notes the current stage's seconds and CPU seconds.
add_stage_line() {
  read_cpu
  stage_lines+=("$(printf '%-32s %6d s %8d CPU s%s' "$stage_name" $((SECONDS - stage_start)) \
                         $(((cpu_now - stage_cpu_start) / 100)) "${1:-}")")
}
stage() {
  stage_name=$1
  stage_start=$SECONDS
  read_cpu
  stage_cpu_start=$cpu_now
  shift
  echo "=== $stage_name"
  "$@"
  add_stage_line
  stage_name=
}
print_stages() {
  [[ -n "$stage_name" ]] && add_stage_line '  (failed)'
  read_cpu
  echo "=== stages"
  printf '%s\n' "${stage_lines[@]}"
  printf '%-32s %6d s %8d CPU s\n' "whole run" "$SECONDS" $((cpu_now / 100))
}

install_tools() {
  scripts/install-packages.sh
  # The value-text tests check that texts ignore a locale with a decimal comma.
  if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    local sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
      echo "de_DE.UTF-8 could not be generated; the tests that need it are skipped"
  fi
}

# A private sound server for this run: the playback tests add sinks and change the default one, which
# must touch no desktop's own server. It is stopped however the run ends.
pulse_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-pulse.XXXXXX")
stop_pulse() {
  [[ -s "$pulse_dir/pid" ]] && kill "$(cat "$pulse_dir/pid")" 2>/dev/null || true
  rm -rf "$pulse_dir" "$times_file"
}
trap 'print_stages; stop_pulse' EXIT

stage install install_tools
# The layout of .clang-format holds for every source, checked before anything is built.
stage format scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
scripts/start-pulseaudio.sh --private "$pulse_dir"
export PULSE_SERVER="unix:$pulse_dir/native"

# The release and AddressSanitizer passes run each test suite in one process (a process, an
# application start and its fixtures per suite, not per test case); the ThreadSanitizer pass keeps one
# per case, as it picks single cases. The builds share the release build's generated media
# fixtures. Every build compiles in unity batches (fast_build) and the release one with line tables
# only (release_build), as ./run.sh builds the same folder.
source scripts/build-options.sh
fixtures=$PWD/build/fixtures
# ./run.sh builds into the same folder without tests or benchmarks, and CMake keeps that in its cache:
# both are asked for here, so that the tests are built whatever the folder held.
stage "build release" scripts/build.sh build "${release_build[@]}" \
  -DTAVREL_BUILD_TESTS=ON -DTAVREL_BUILD_BENCH=ON -DTAVREL_TEST_PER_SUITE=ON
# Every test stage fails when it finds no test to run: a build without its test programs would
# otherwise pass. The sound tests measure the played clock against the wall clock, so they run after
# the rest, on a machine that is not busy compiling or testing anything else.
stage "test release" ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" -LE '^(playback|e2e)$'
stage "test release playback" ctest --test-dir build --output-on-failure --no-tests=error -L '^playback$'
# The end-to-end tests: the program under X servers of their own with a window manager, on this sound
# server, one at a time.
stage "test release e2e" ctest --test-dir build --output-on-failure --no-tests=error -L '^e2e$'

if [[ "${TAVREL_SANITIZER_PASS:-1}" != 0 ]]; then
  # label:filter of the tests each sanitizer build runs; an empty filter runs the whole label.
  asan_runs=(core: mox: media: views: animation: video: document: playback:^Player inspector: shell:)
  tsan_runs=(
    "app:^(DWorkerThreadTest|DMainThreadDispatcherTest|DHttpSessionTest|SendHttpRequestAsyncTest)\."
    "animation:^(CSurfaceQueueThreadsTest|DXCentralTest\.GetDevice11|CSurfaceQueueTest\.MultithreadedQueue)"
    "mox:^(CAssetSubtitleConverter[./]|CAssetVideoDecompressor\.PicturesConvertedAhead)"
    "document:^((Failures|Trims)/)?ExportSession(Test|FailureTest|TrimTest)\.|^FrameImagesTest\.(EmptyKeyFillsTheEditTrimImageInInspectMode|EachChapterGetsItsOwnProportionalImage)$"
    "playback:^(AudioPlaybackSessionTest\.(StartAndStopTwoHundredTimes|StopWaitsForAThreadThatOutlivesTheTimeLimit|UnloadingTheSinkInUseNeitherCrashesNorHangs|ToneReachesTheSinkAndTheEndIsReportedOnce|MutingWhileRunningSilencesTheFollowingBuffers|PlaysAgainAfterTheSourceRanDryAndASeek|ResetPositionAndRestartGoOnFromThePlayedTime|EachOfThreePlaysEndsWhenItsLastSampleHasPlayed)|PassThroughTest\.(TenFramesPlayAsTenBursts|BurstsPlayAgainAfterASeek))$"
    "playback:^(PlayerThreads|PlayerPlayback|PlayerTickClients|PlayerTransport|PlayerScrub|PlayerLifecycle|CachingReader|Chains/PlayAfterSeeks|AudioChain|VideoChainTest)\.|^PlayerSeek\.(ASeek|PastThe|TheEnd|Backwards|AFailed|PlayingPast|StepsAfter|AFileWhose)|^PulsePlaying\.EachOfThree"
    "shell:^(ThumbnailTest|SplashTest|Commands/SplashClosing)\."
  )

  # sanitized_build <folder> <sanitizers> <per suite: ON|OFF> <label:filter>...: configures the folder
  # and builds the test programs of the runs' labels. A label whose runs all have a filter gets only
  # the test files that hold the tests they pick (read off the release build's programs), and each
  # such run must then find as many tests in the sanitized program as in the release one.
  sanitized_build() {
    local dir=$1 sanitize=$2 per_suite=$3
    shift 3
    local run lib filter files=() whole=() program
    for run in "$@"; do
      lib=${run%%:*}
      [[ -z "${run#*:}" ]] && whole+=("$lib")
    done
    for run in "$@"; do
      lib=${run%%:*} filter=${run#*:}
      program=build/tests/$lib/tavrel_${lib}_tests
      [[ " ${whole[*]} " == *" $lib "* || ! -x "$program" ]] && continue
      mapfile -t -O "${#files[@]}" files < <(scripts/suite-files.py "$program" "$filter")
    done
    # Line tables are all a sanitizer's report needs; full debug information costs compile and link time.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE="$sanitize" \
          -DTAVREL_BUILD_TESTS=ON -DTAVREL_BUILD_BENCH=OFF -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${fast_build[@]}" \
          -DTAVREL_TEST_PER_SUITE="$per_suite" -DTAVREL_TEST_FILES="$(IFS=';'; echo "${files[*]}")" >/dev/null
    # The whole target list is read first: grep -q closing the pipe early would fail it under pipefail.
    local all_targets targets=()
    all_targets=$(ninja -C "$dir" -t targets all)
    for run in "$@"; do
      lib=${run%%:*}
      if ! grep -q "^tavrel_${lib}_tests:" <<<"$all_targets"; then
        echo "$dir has no test program tavrel_${lib}_tests" >&2
        return 1
      fi
      targets+=("tavrel_${lib}_tests")
    done
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
    local env released sanitized
    mapfile -t env < <(scripts/sanitizer-env.sh "$dir")
    for run in "$@"; do
      lib=${run%%:*} filter=${run#*:}
      program=tests/$lib/tavrel_${lib}_tests
      [[ -z "$filter" || ! -x "build/$program" ]] && continue
      released=$(scripts/suite-files.py --count "build/$program" "$filter")
      sanitized=$(env "${env[@]}" scripts/suite-files.py --count "$dir/$program" "$filter")
      if [[ "$released" != "$sanitized" ]]; then
        echo "$dir/$program holds $sanitized of the $released tests that $filter picks: a test file is missing" >&2
        return 1
      fi
    done
  }
  # sanitized_tests <folder> <label:filter>...: runs each label's tests (those the filter matches) with
  # the sanitizer options of the folder's build; a run whose filter matches no test fails.
  sanitized_tests() {
    local dir=$1 run lib env
    shift
    mapfile -t env < <(scripts/sanitizer-env.sh "$dir")
    for run in "$@"; do
      lib=${run%%:*}
      local filter=${run#*:} args=()
      [[ -n "$filter" ]] && args=(-R "$filter")
      env "${env[@]}" TAVREL_FIXTURE_DIR="$fixtures" ctest --test-dir "$dir" --output-on-failure --no-tests=error \
        -j "$jobs" -L "^${lib}\$" "${args[@]}"
    done
  }

  stage "build asan" sanitized_build build-asan address,undefined ON "${asan_runs[@]}"
  stage "test asan" sanitized_tests build-asan "${asan_runs[@]}"
fi

# A short libFuzzer run of the media layer's open and index path (clang builds only; skip with
# TAVREL_FUZZ_PASS=0, length in TAVREL_FUZZ_SECONDS).
if [[ "${TAVREL_FUZZ_PASS:-1}" != 0 ]]; then
  stage "build fuzz" env TAVREL_FUZZ_CMAKE_ARGS="${fast_build[*]}" scripts/run-fuzzers.sh --build
  stage fuzz env TAVREL_FIXTURE_DIR="$fixtures" scripts/run-fuzzers.sh --run
fi

# The threaded tests once more under ThreadSanitizer (Qt itself is not instrumented, so only tests
# whose threads meet in our own code run here; libpulse's own internals are suppressed).
if [[ "${TAVREL_SANITIZER_PASS:-1}" != 0 ]]; then
  stage "build tsan" sanitized_build build-tsan thread OFF "${tsan_runs[@]}"
  stage "test tsan" sanitized_tests build-tsan "${tsan_runs[@]}"
fi
