#!/usr/bin/env bash
# Measures what the operator program costs while nothing happens: its share of one core (all its
# threads, from /proc/PID/stat) over SECONDS at the main menu, at the console with no area open, and
# hosting save slot 0 with three scripted players (idle_players: the lobby and the players). The
# program runs in its own copy of the run folder on a private X server (Xvfb, 1024x768x24) and is
# driven with the mouse (xdotool), as an operator would.
#
#   tools/idlecost/idlecost.sh [BUILD_DIR] [SECONDS]     (defaults: build, 60)
#   VELDRAN=/path/to/veldran tools/idlecost/idlecost.sh  measures another build of the program
#   PIN=5 tools/idlecost/idlecost.sh                     runs the program on core 5 only (taskset), away
#                                                        from the cores others are busy on
#
# The build folder needs the program, the data set and idle_players:
#   cmake --build build --target veldran veldran_data idle_players
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
SECONDS_EACH=${2:-60}
PROGRAM=${VELDRAN:-$BUILD/veldran}
PLAYERS=$BUILD/tools/idlecost/idle_players
# How long the boot screen and the main menu's intro may take after the logos are skipped.
MENU_WAIT=${MENU_WAIT:-20}

for need in Xvfb xdotool; do
  command -v "$need" >/dev/null || { echo "idlecost: $need is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
for need in "$PROGRAM" "$PLAYERS"; do
  [ -x "$need" ] || { echo "idlecost: $need is missing (build it first)" >&2; exit 1; }
done

WORK=$(mktemp -d)
XVFB_PID=""; PROGRAM_PID=""; PLAYERS_PID=""
cleanup() {
  for pid in $PROGRAM_PID $PLAYERS_PID $XVFB_PID; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

# Waits until `test` (a command) holds, for at most $2 seconds.
wait_for() {
  local test=$1 limit=$2 i
  for ((i = 0; i < limit * 10; i++)); do
    if eval "$test"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The X server on a free display.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
wait_for '[ -s "$WORK/display" ]' 10 || { echo "idlecost: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$WORK/display")"

# The run folder, and the lobby and players on ports of their choosing.
mkdir -p "$WORK/run"
cp -a "$BUILD/run-template/." "$WORK/run/"
cp -a "$BUILD/data" "$WORK/run/"
mkfifo "$WORK/players.in"
"$PLAYERS" "$WORK/run" $((SECONDS_EACH * 3 + 600)) <"$WORK/players.in" >"$WORK/players.out" 2>"$WORK/players.err" &
PLAYERS_PID=$!
exec 7>"$WORK/players.in" # held open: the players leave when this script ends
wait_for 'grep -q "^ports" "$WORK/players.out"' 10 || { echo "idlecost: idle_players did not start" >&2; exit 1; }
read -r _ CLIENT_PORT LOBBY_PORT < <(grep -m1 "^ports" "$WORK/players.out")
printf '[VELDRAN]\nPORT=%s\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT=%s\n' "$CLIENT_PORT" "$LOBBY_PORT" >"$WORK/run/profile.ini"

# Its single-instance lock lives in the run folder, apart from any other copy on the machine.
PINNED=()
if [ -n "${PIN:-}" ]; then
  command -v taskset >/dev/null || { echo "idlecost: PIN needs taskset" >&2; exit 1; }
  PINNED=(taskset -c "$PIN")
fi
(cd "$WORK/run" && XDG_RUNTIME_DIR="$WORK" exec "${PINNED[@]}" "$PROGRAM") >"$WORK/program.log" 2>&1 &
PROGRAM_PID=$!

# The frame window (the splash has the same title but is 400 wide).
WINDOW=""
find_window() {
  local id geometry WIDTH HEIGHT X Y SCREEN
  for id in $(xdotool search --onlyvisible --name '^VELDRAN$' 2>/dev/null); do
    # The splash may close between the search and this question.
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    WIDTH=""; X=0; Y=0
    eval "$geometry"
    if [ "$WIDTH" = 800 ]; then WINDOW=$id; WX=$X; WY=$Y; return 0; fi
  done
  return 1
}
wait_for find_window 60 || { echo "idlecost: the program's window did not open" >&2; exit 1; }

# A left click at a point of the window's client area, held long enough for a frame to see it.
click() {
  xdotool mousemove $((WX + $1)) $((WY + $2)) mousedown 1 sleep 0.15 mouseup 1
  sleep 0.5
}

HZ=$(getconf CLK_TCK)
RESULTS=()
# Measures the program for SECONDS_EACH: all threads, the main (rendering) thread, the memory.
measure() {
  local name=$1 total0 main0 total1 main1 rss
  kill -0 "$PROGRAM_PID" 2>/dev/null || { echo "idlecost: the program ended" >&2; exit 1; }
  total0=$(awk '{print $14 + $15}' "/proc/$PROGRAM_PID/stat")
  main0=$(awk '{print $14 + $15}' "/proc/$PROGRAM_PID/task/$PROGRAM_PID/stat")
  sleep "$SECONDS_EACH"
  total1=$(awk '{print $14 + $15}' "/proc/$PROGRAM_PID/stat")
  main1=$(awk '{print $14 + $15}' "/proc/$PROGRAM_PID/task/$PROGRAM_PID/stat")
  rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$PROGRAM_PID/status")
  RESULTS+=("$(awk -v n="$name" -v t=$((total1 - total0)) -v m=$((main1 - main0)) -v hz="$HZ" -v s="$SECONDS_EACH" \
    -v r="$rss" 'BEGIN { printf "%-22s %6.1f%% %6.1f%% %6.1f%% %6d MB", n, 100 * t / hz / s, 100 * m / hz / s,
                          100 * (t - m) / hz / s, r }')")
  echo "${RESULTS[-1]}"
}

echo "screen                  total   main  other    RSS   (share of one core over ${SECONDS_EACH} s${PIN:+, on core $PIN})"
# The logos end on a click; the boot screen and the menu's intro follow.
sleep 2
click 400 300
sleep "$MENU_WAIT"
measure "main menu"

# The server icon opens the console.
click 55 55
sleep 5
measure "console, no area"

# Server menu, "open area", the first slot, open: the area registers at the lobby, the players join.
click 28 32
click 48 52
sleep 2
click 188 191
click 230 453
wait_for 'grep -q "^joined 3" "$WORK/players.out"' 120 || {
  echo "idlecost: the players did not join ($(cat "$WORK/players.err"))" >&2
  exit 1
}
sleep 5
measure "hosting, 3 players"
