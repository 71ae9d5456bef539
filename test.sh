#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build with all labels, then a sanitizer build
# that runs the unit and fuzz tests again, the threaded tests under ThreadSanitizer, then (with clang)
# each libFuzzer harness for a short bounded time. Each sanitizer leg builds only what it runs, with
# line tables for debug information (all their reports read).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
"$ROOT/scripts/deps.sh"
status=0
# The tests that run threads against each other, and the executables that hold them.
TSAN_TARGETS="tests_ui_lists tests_ui_panels tests_ui_slots tests_editor_bench tests_ui_map_wait"
TSAN_TESTS='OtherThreadsLogWhileTheWindowDraws|ListViewThreads|ClicksAndRefreshesHammered|SlowScanThreads|MapWaitThreads'
# Of the interface's bench tests, those whose point is memory safety run under the sanitizers too.
ASAN_UI_TARGETS="tests_ui_buttons_bench"
ASAN_UI_TESTS='APostedBoxOutlivesThePostersBuffers'
# The normal build turns warnings into errors; the instrumented -O1 builds only print them, since
# GCC's flow warnings misfire on sanitizer-instrumented code (bounds it cannot prove from the checks).
SANITIZER_FLAGS=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
  -DVELDRAN_WERROR=OFF -DVELDRAN_BENCH=OFF)

leg_start=$SECONDS
leg() {
  echo "   ($(( (SECONDS - leg_start) / 60 )) min $(( (SECONDS - leg_start) % 60 )) s)"
  leg_start=$SECONDS
  echo "== $1"
}

leg "build"
# Line tables are all the debug information a test run reads (a failing test's backtrace).
configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDRAN_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
prepare_run_dir build
leg "tests"
(cd "$ROOT/build" && ctest --output-on-failure -j "$JOBS") || status=1

leg "sanitizer build"
configure build-asan "${SANITIZER_FLAGS[@]}" -DVELDRAN_SANITIZE=ON
build build-asan label_unit label_fuzz $ASAN_UI_TARGETS
leg "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$ROOT/build-asan" && ctest --output-on-failure -j "$JOBS" -L 'unit|fuzz') || status=1
(cd "$ROOT/build-asan" && ctest --output-on-failure -j "$JOBS" -L ui -R "$ASAN_UI_TESTS" --no-tests=error) || status=1

leg "threaded tests under ThreadSanitizer"
configure build-tsan "${SANITIZER_FLAGS[@]}" -DVELDRAN_TSAN=ON
build build-tsan $TSAN_TARGETS
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd "$ROOT/build-tsan" && ctest --output-on-failure -j "$JOBS" -R "$TSAN_TESTS" --no-tests=error) || status=1

if command -v clang++ >/dev/null && [ -n "$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null)" ]; then
  leg "libFuzzer harnesses"
  configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    -DVELDRAN_LIBFUZZER=ON -DVELDRAN_BENCH=OFF
  build build-fuzz fuzz_all
  FUZZ_SECONDS=${FUZZ_SECONDS:-10}
  for list in "$ROOT"/build-fuzz/fuzz_targets/*.txt; do
    [ -e "$list" ] || continue
    read -r exe corpus < "$list"
    work=$(mktemp -d)
    cp -a "$corpus/." "$work/" 2>/dev/null || true
    echo "-- $(basename "$exe") for ${FUZZ_SECONDS}s"
    if ! (cd "$work" && "$exe" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
         -artifact_prefix="$work/" "$work" > "$work.log" 2>&1); then
      tail -40 "$work.log"; status=1
    fi
    rm -rf "$work" "$work.log"
  done
fi
leg "end"

[ $status -eq 0 ] && echo "== all tests passed" || echo "== FAILURES"
exit $status
