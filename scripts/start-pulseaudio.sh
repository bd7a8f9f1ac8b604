#!/usr/bin/env bash
# Starts a PulseAudio daemon with a null sink for headless tests.
#   start-pulseaudio.sh            the user's own server, unless one already answers
#   start-pulseaudio.sh --private DIR
#                                  a private daemon for one test run: no default configuration, DIR as
#                                  its runtime and state folder, a null sink and the native protocol on
#                                  DIR/native. Point clients at it with PULSE_SERVER=unix:DIR/native and
#                                  stop it with kill "$(cat DIR/pid)".
set -euo pipefail

if [[ "${1:-}" == --private ]]; then
  dir=${2:?usage: start-pulseaudio.sh --private DIR}
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  export PULSE_RUNTIME_PATH="$dir" PULSE_STATE_PATH="$dir/state" PULSE_SERVER="unix:$dir/native"
  if pactl info >/dev/null 2>&1; then exit 0; fi
  # Running as root is only warned about; the daemon works the same for the tests.
  pulseaudio -n --daemonize=yes --use-pid-file=yes --exit-idle-time=-1 \
    --load="module-null-sink sink_name=tavrel_null" \
    --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" 2>/dev/null || true
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && [[ -s "$dir/pid" ]] && exit 0
    sleep 0.1
  done
  echo "start-pulseaudio: no private PulseAudio server could be started in $dir" >&2
  exit 1
fi

if pactl info >/dev/null 2>&1; then exit 0; fi
# Running as root is only warned about; the daemon works the same for the tests.
pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
  --load="module-null-sink sink_name=tavrel_null" \
  --load="module-native-protocol-unix" 2>/dev/null || true
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && { pactl set-default-sink tavrel_null >/dev/null 2>&1 || true; exit 0; }
  sleep 0.1
done
echo "start-pulseaudio: no PulseAudio server could be started" >&2
exit 1
