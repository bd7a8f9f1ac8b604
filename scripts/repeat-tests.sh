#!/usr/bin/env bash
# Runs the chosen tests of a build many times in a row and stops at the first failure, printing the
# run number; a threaded test is done when it passes every time, also under load and in the sanitizer
# builds.
#   scripts/repeat-tests.sh [--load[=N]] BUILD_DIR LABEL [FILTER] [COUNT]
# --load runs the tests beside N busy processes (one per core unless given) at the tests' own
# priority, as on a machine that builds something else meanwhile; they end with the script. Each
# run's line gives the load average (1 minute) at its end.
# FILTER is a ctest -R expression over the test names (empty: the whole label): test cases, or the
# suites in a build configured with TAVREL_TEST_PER_SUITE=ON, as test.sh's are; COUNT is 20 unless
# given. Each run is one ctest call, parallel as in test.sh (TAVREL_JOBS, else every core), headless,
# with the build's sanitizer options, and with a private sound server unless PULSE_SERVER names one.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: repeat-tests.sh [--load[=N]] BUILD_DIR LABEL [FILTER] [COUNT]"
load=0
case ${1:-} in
  --load) load=$(nproc); shift ;;
  --load=*) load=${1#--load=}; shift ;;
esac
[[ $load =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
dir=${1:?$usage}
label=${2:?$usage}
filter=${3:-}
count=${4:-20}
[[ $count =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
[[ -f "$dir/CTestTestfile.cmake" ]] || { echo "repeat-tests: $dir is no configured build folder" >&2; exit 2; }
jobs=${TAVREL_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

# What the script started (the load's processes, the sound server) ends with it, however it ends.
pulse_dir=
load_pids=()
clean_up() {
  local pid
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ -n "$pulse_dir" ]]; then
    [[ -s "$pulse_dir/pid" ]] && kill "$(cat "$pulse_dir/pid")" 2>/dev/null || true
    rm -rf "$pulse_dir"
  fi
}
trap clean_up EXIT
trap 'exit 130' INT TERM HUP

if [[ -z "${PULSE_SERVER:-}" ]]; then
  pulse_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-pulse.XXXXXX")
  scripts/start-pulseaudio.sh --private "$pulse_dir"
  export PULSE_SERVER="unix:$pulse_dir/native"
fi

for ((n = 0; n < load; ++n)); do
  bash -c 'while :; do :; done' &
  load_pids+=($!)
done
beside=
((load == 0)) || beside=", beside $load busy processes"

mapfile -t sanitizer_env < <(scripts/sanitizer-env.sh "$dir")
args=(--test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" -L "^${label}\$")
[[ -n "$filter" ]] && args+=(-R "$filter")
log=$(mktemp "${TMPDIR:-/tmp}/tavrel-repeat.XXXXXX")
for ((run = 1; run <= count; ++run)); do
  start=$SECONDS
  if ! env "${sanitizer_env[@]}" ctest "${args[@]}" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    echo "repeat-tests: run $run of $count failed ($dir, label $label${filter:+, filter $filter}$beside)"
    exit 1
  fi
  summary=$(grep -m1 'tests passed' "$log" || true)
  read -r load_average _ </proc/loadavg
  echo "run $run of $count passed in $((SECONDS - start)) s, load $load_average: $summary"
done
rm -f "$log"
echo "repeat-tests: all $count runs passed ($dir, label $label${filter:+, filter $filter}$beside)"
