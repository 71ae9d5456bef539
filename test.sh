#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build with all labels, then a clang sanitizer
# build that runs the unit and fuzz tests again and each libFuzzer harness for a short bounded time,
# then the threaded tests under ThreadSanitizer. Each sanitizer leg builds only what it runs, with
# line tables for debug information (all their reports read), and its build starts at the lowest
# priority beside the tests of the leg before it.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
"$ROOT/scripts/deps.sh"
status=0
# The tests that run threads against each other, and the executables that hold them.
TSAN_TARGETS="tests_ui tests_ui_slots tests_editor_bench"
TSAN_TESTS='OtherThreadsLogWhileTheWindowDraws|ListViewThreads|ClicksAndRefreshesHammered|SlowScanThreads|MapWaitThreads'
# Of the interface's bench tests, those whose point is memory safety run under the sanitizers too.
ASAN_UI_TARGETS="tests_ui_bench"
ASAN_UI_TESTS='APostedBoxOutlivesThePostersBuffers'
# The sanitizer legs build with clang, which compiles instrumented code about twice as fast as GCC.
# The normal build (GCC) turns warnings into errors; the instrumented -O1 builds only print them.
SANITIZER_FLAGS=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELDRAN_WERROR=OFF -DVELDRAN_BENCH=OFF)

leg_start=$SECONDS
leg() {
  echo "   ($(( (SECONDS - leg_start) / 60 )) min $(( (SECONDS - leg_start) % 60 )) s)"
  leg_start=$SECONDS
  echo "== $1"
}

# beside LOG COMMAND...: runs COMMAND in the background at the lowest priority with its output in LOG,
# so that a build takes only the cores the tests running meanwhile leave idle. Its pid is in $!.
beside() {
  local log=$1; shift
  ( renice -n 19 -p "$BASHPID" > /dev/null; "$@" ) > "$log" 2>&1 &
}
# finish PID LOG: waits for a build started beside the tests; a failed one shows its output and ends the run.
finish() {
  if ! wait "$1"; then
    cat "$2"
    echo "== FAILURES: a build failed"
    exit 1
  fi
  tail -n 1 "$2"
}
# One build with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage serves
# both the sanitizer tests and the fuzzing: the harnesses replay their corpora as tests, then fuzz.
asan_build() {
  configure build-asan "${SANITIZER_FLAGS[@]}" -DVELDRAN_SANITIZE=ON -DVELDRAN_LIBFUZZER=ON
  build build-asan label_unit label_fuzz $ASAN_UI_TARGETS fuzz_all
}
tsan_build() {
  configure build-tsan "${SANITIZER_FLAGS[@]}" -DVELDRAN_TSAN=ON
  build build-tsan $TSAN_TARGETS
}

leg "build"
configure_build build "${NORMAL_BUILD_OPTIONS[@]}"
prepare_run_dir build
leg "tests, with the sanitizer build starting beside them"
beside "$ROOT/build/sanitizer-build.log" asan_build
asan=$!
# The end-to-end tests mostly wait, the others keep a core busy: one of each kind per core at a time.
resources="$ROOT/build/test-resources.json"
cat > "$resources" <<EOF
{"version": {"major": 1, "minor": 0},
 "local": [{"cpu": [{"id": "0", "slots": $JOBS}], "e2e": [{"id": "0", "slots": $JOBS}]}]}
EOF
(cd "$ROOT/build" && ctest --output-on-failure -j $((2 * JOBS)) --resource-spec-file "$resources") || status=1

leg "sanitizer build, the rest of it"
finish $asan "$ROOT/build/sanitizer-build.log"

leg "tests under AddressSanitizer and UndefinedBehaviorSanitizer, with the thread-sanitizer build beside them"
beside "$ROOT/build/thread-sanitizer-build.log" tsan_build
tsan=$!
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$ROOT/build-asan" && ctest --output-on-failure -j "$JOBS" -L 'unit|fuzz') || status=1
(cd "$ROOT/build-asan" && ctest --output-on-failure -j "$JOBS" -L ui -R "$ASAN_UI_TESTS" --no-tests=error) || status=1

leg "libFuzzer harnesses"
FUZZ_SECONDS=${FUZZ_SECONDS:-10}
fuzz_failures=$(mktemp -d)
# fuzz LIST: runs one harness (its line in fuzz_targets: executable and corpus) on a copy of its corpus.
fuzz() {
  local exe corpus work
  read -r exe corpus < "$1"
  work=$(mktemp -d)
  cp -a "$corpus/." "$work/" 2>/dev/null || true
  if (cd "$work" && "$exe" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$work/" "$work" > "$work.log" 2>&1); then
    echo "-- $(basename "$exe"): ${FUZZ_SECONDS}s, no finding"
  else
    { echo "-- $(basename "$exe") FAILED"; tail -40 "$work.log"; } && touch "$fuzz_failures/$(basename "$exe")"
  fi
  rm -rf "$work" "$work.log"
}
# The harnesses run side by side, one per core (in a subshell of their own, whose jobs they are).
(
  for list in "$ROOT"/build-asan/fuzz_targets/*.txt; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
    fuzz "$list" &
  done
  wait
)
[ -z "$(ls -A "$fuzz_failures")" ] || status=1
rm -rf "$fuzz_failures"

leg "thread-sanitizer build, the rest of it"
finish $tsan "$ROOT/build/thread-sanitizer-build.log"

leg "threaded tests under ThreadSanitizer"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd "$ROOT/build-tsan" && ctest --output-on-failure -j "$JOBS" -R "$TSAN_TESTS" --no-tests=error) || status=1
leg "end"

[ $status -eq 0 ] && echo "== all tests passed" || echo "== FAILURES"
exit $status
