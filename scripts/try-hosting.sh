#!/usr/bin/env bash
# Hosts the demo area on this machine alone, to watch the host at work: the test lobby of
# tools/peers, the program on its headless road (`veldran 0`, save slot 0) and three scripted players
# who join, walk a few steps each and leave. Each line tells what the lobby, a player ("Ann |") or
# the host ("host |") saw. Then the host is stopped as Ctrl+C stops it, and the last line tells how
# it ended.
#
#   scripts/try-hosting.sh
#
# Sets up what is missing as run.sh does (packages, build, data set) and builds only what the try
# needs. The run folder is a temporary one, removed at the end: run/ and its save slots stay as they
# are, and nothing needs to be set by hand (the players choose the ports and write the profile).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ROOT/scripts/deps.sh"
configure build "${NORMAL_BUILD_OPTIONS[@]}"
build build veldran veldran_data try_players
PROGRAM=$ROOT/build/veldran
PLAYERS=$ROOT/build/tools/peers/party/try_players

RUN=$(mktemp -d)
HOST_PID=""; LOG_PID=""
cleanup() {
  for pid in $HOST_PID $LOG_PID ${PLAYERS_PID:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$RUN"
}
trap cleanup EXIT

cp -a "$ROOT/build/run-template/." "$RUN/"
cp -a "$ROOT/build/data" "$RUN/"

start_host() {
  printf '[VELDRAN]\nPORT=%s\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=%s\n' "$1" "$2" >"$RUN/profile.ini"
  : >"$RUN/host.log"
  # Its single-instance lock lives in the run folder, apart from any other copy on the machine.
  (cd "$RUN" && XDG_RUNTIME_DIR="$RUN" exec stdbuf -oL "$PROGRAM" 0) >"$RUN/host.log" 2>&1 &
  HOST_PID=$!
  tail -n +1 -f --pid="$HOST_PID" "$RUN/host.log" | sed -u 's/^/host  | /' &
  LOG_PID=$!
}

# The players tell the ports they chose, what they see, and when they are out: then the host stops.
coproc PLAYERS_CO { exec "$PLAYERS" "$RUN" 2>&1; }
PLAYERS_PID=$PLAYERS_CO_PID
# Bash forgets the coprocess's descriptors once it ends; a copy keeps its last lines readable.
exec {FROM_PLAYERS}<&"${PLAYERS_CO[0]}"
while IFS= read -r line <&"$FROM_PLAYERS"; do
  case $line in
    "ports "*) read -r _ client lobby <<<"$line"; start_host "$client" "$lobby" ;;
    "left "*) echo "try   | the players are out; stopping the host (SIGINT)"; kill -INT "$HOST_PID" ;;
    *) echo "$line" ;;
  esac
done
players_status=0
wait "$PLAYERS_PID" || players_status=$?
PLAYERS_PID=""

host_status=none
if [ -n "$HOST_PID" ]; then
  # Stopped by now when the players saw it through; otherwise it is stopped here. A stop takes a
  # moment (at most five seconds while players are still in).
  if [ "$players_status" -ne 0 ]; then kill -INT "$HOST_PID" 2>/dev/null || true; fi
  for _ in $(seq 300); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.1; done
  # One that did not stop in 30 seconds did not stop cleanly.
  kill -KILL "$HOST_PID" 2>/dev/null || true
  host_status=0
  wait "$HOST_PID" || host_status=$?
  HOST_PID=""
  wait "$LOG_PID" 2>/dev/null || true
  LOG_PID=""
fi
if [ "$players_status" -eq 0 ] && [ "$host_status" = 0 ]; then
  echo "try   | the host stopped cleanly (exit status 0)"
else
  echo "try   | failed: the players ended with status $players_status, the host with $host_status" >&2
  exit 1
fi
