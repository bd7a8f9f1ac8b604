#!/usr/bin/env bash
# Installs what is missing, builds everything with tests and runs every test headless.
# Further builds run the lower libraries' tests under AddressSanitizer and UndefinedBehaviorSanitizer
# and the threaded ones under ThreadSanitizer (skip them with TAVREL_SANITIZER_PASS=0 for a quicker
# local run), and the libFuzzer targets get a short run (TAVREL_FUZZ_PASS=0 skips it).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${TAVREL_JOBS:-$(nproc)}

scripts/install-packages.sh
# The value-text tests check that texts ignore a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "de_DE.UTF-8 could not be generated; the tests that need it are skipped"
fi
export QT_QPA_PLATFORM=offscreen

# A private sound server for this run: the playback tests add sinks and change the default one, which
# must touch no desktop's own server. It is stopped however the run ends.
pulse_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-pulse.XXXXXX")
stop_pulse() {
  [[ -s "$pulse_dir/pid" ]] && kill "$(cat "$pulse_dir/pid")" 2>/dev/null || true
  rm -rf "$pulse_dir"
}
trap stop_pulse EXIT
scripts/start-pulseaudio.sh --private "$pulse_dir"
export PULSE_SERVER="unix:$pulse_dir/native"

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The sound tests measure the played clock against the wall clock, so they run after the rest, on a
# machine that is not busy compiling or testing anything else.
ctest --test-dir build --output-on-failure -j "$jobs" -LE '^(playback|e2e)$'
ctest --test-dir build --output-on-failure -L '^playback$'
# The end-to-end tests: the program under X servers of their own with a window manager, on this sound
# server, one at a time.
ctest --test-dir build --output-on-failure -L '^e2e$'

if [[ "${TAVREL_SANITIZER_PASS:-1}" != 0 ]]; then
  # label:filter of the tests each sanitizer build runs; an empty filter runs the whole label.
  asan_runs=(core: mox: media: views: animation: video: document: playback:^Player inspector: shell:)
  tsan_runs=(
    "app:^(DWorkerThreadTest|DMainThreadDispatcherTest|DHttpSessionTest|SendHttpRequestAsyncTest)\."
    "animation:^(CSurfaceQueueThreadsTest|DXCentralTest\.GetDevice11|CSurfaceQueueTest\.MultithreadedQueue)"
    "mox:^CAssetSubtitleConverter[./]"
    "document:^((Failures|Trims)/)?ExportSession(Test|FailureTest|TrimTest)\.|^FrameImagesTest\.(EmptyKeyFillsTheEditTrimImageInInspectMode|EachChapterGetsItsOwnProportionalImage)$"
    "playback:^(AudioPlaybackSessionTest\.(StartAndStopTwoHundredTimes|StopWaitsForAThreadThatOutlivesTheTimeLimit|UnloadingTheSinkInUseNeitherCrashesNorHangs|ToneReachesTheSinkAndTheEndIsReportedOnce|MutingWhileRunningSilencesTheFollowingBuffers|PlaysAgainAfterTheSourceRanDryAndASeek|ResetPositionAndRestartGoOnFromThePlayedTime)|PassThroughTest\.(TenFramesPlayAsTenBursts|BurstsPlayAgainAfterASeek))$"
    "playback:^(PlayerThreads|PlayerPlayback|PlayerTickClients|PlayerTransport|PlayerScrub|PlayerLifecycle|CachingReader)\.|^PlayerSeek\.(ASeek|PastThe|TheEnd|Backwards|AFailed)"
  )

  # sanitized_pass <folder> <sanitizers> <environment assignments> <label:filter>...
  sanitized_pass() {
    local dir=$1 sanitize=$2 env=$3
    shift 3
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE="$sanitize" \
          -DTAVREL_BUILD_BENCH=OFF >/dev/null
    # The whole target list is read first: grep -q closing the pipe early would fail it under pipefail.
    local all_targets targets=() run lib
    all_targets=$(ninja -C "$dir" -t targets all)
    for run in "$@"; do
      lib=${run%%:*}
      grep -q "^tavrel_${lib}_tests:" <<<"$all_targets" && targets+=("tavrel_${lib}_tests")
    done
    [[ ${#targets[@]} -gt 0 ]] || return 0
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
    for run in "$@"; do
      lib=${run%%:*}
      grep -q "^tavrel_${lib}_tests:" <<<"$all_targets" || continue
      local filter=${run#*:} args=()
      [[ -n "$filter" ]] && args=(-R "$filter")
      # shellcheck disable=SC2086  # the assignments are separate words
      env $env ctest --test-dir "$dir" --output-on-failure -j "$jobs" -L "^${lib}\$" "${args[@]}"
    done
  }

  sanitized_pass build-asan address,undefined \
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" \
    "${asan_runs[@]}"
fi

# A short libFuzzer run of the media layer's open and index path (clang builds only; skip with
# TAVREL_FUZZ_PASS=0, length in TAVREL_FUZZ_SECONDS).
if [[ "${TAVREL_FUZZ_PASS:-1}" != 0 ]]; then
  scripts/run-fuzzers.sh
fi

# The threaded tests once more under ThreadSanitizer (Qt itself is not instrumented, so only tests
# whose threads meet in our own code run here; libpulse's own internals are suppressed).
if [[ "${TAVREL_SANITIZER_PASS:-1}" != 0 ]]; then
  sanitized_pass build-tsan thread \
    "TSAN_OPTIONS=halt_on_error=1:suppressions=$PWD/tests/playback/tsan.supp" "${tsan_runs[@]}"
fi
