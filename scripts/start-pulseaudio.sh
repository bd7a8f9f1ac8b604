#!/usr/bin/env bash
# Starts a PulseAudio daemon with a null sink for headless tests, unless a server already answers.
set -euo pipefail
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
