#!/usr/bin/env bash
# The test suite a second time under the sanitizers:
#   build-asan  every test with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer
#   build-tsan  every test program with ThreadSanitizer: the plain layers, the MIDI port
#               layer, the virtual module's threads, the command line, and the window tests,
#               where the MIDI threads meet the GUI thread. Qt is not built with the sanitizer,
#               so what happens inside its libraries is left out (tests/reliability/tsan-qt.supp
#               names only them); a report with a frame of this program fails the run.
# Any sanitizer report ends that test with a failure (-fno-sanitize-recover=all, and the
# options below), so any report fails this script. The real-MIDI tests need the JACK server
# that scripts/test.sh starts; run this script inside that window (JACK_DEFAULT_SERVER set).
#
#   scripts/sanitize.sh            both
#   scripts/sanitize.sh asan|tsan  one of them
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${SANITIZE_BUILD_JOBS:-$(nproc)}"
which="${1:-all}"
supp="$root/tests/reliability/lsan.supp"
source "$root/scripts/steps.sh"
# -O1 and line tables only: the sanitizers' reports need no more, and the builds take about
# half the time of the plain build's -O2 with full debug information.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

gen=()
generator() {
  gen=()
  if command -v ninja >/dev/null 2>&1 && [[ ! -f "$1/CMakeCache.txt" || -f "$1/build.ninja" ]]; then
    gen=(-G Ninja)
  fi
}

export QT_QPA_PLATFORM=offscreen
failed=0

if [[ "$which" == all || "$which" == asan ]]; then
  build="${ASAN_BUILD_DIR:-$root/build-asan}"
  generator "$build"
  cmake -S "$root" -B "$build" "${gen[@]}" "${flags[@]}" \
    -DTONEWRIGHT_SANITIZE=address,undefined -DTONEWRIGHT_BENCH=OFF >/dev/null
  step asan-build cmake --build "$build" -j "$jobs"
  echo "sanitize: running the suite with AddressSanitizer and UndefinedBehaviorSanitizer"
  if ! step asan-ctest env -C "$build" \
         ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1" \
         LSAN_OPTIONS="suppressions=$supp:print_suppressions=0" \
         UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
         ctest --output-on-failure -j "$(nproc)" --timeout 600; then
    echo "sanitize: AddressSanitizer/UndefinedBehaviorSanitizer run FAILED"
    failed=1
  fi
fi

if [[ "$which" == all || "$which" == tsan ]]; then
  build="${TSAN_BUILD_DIR:-$root/build-tsan}"
  generator "$build"
  cmake -S "$root" -B "$build" "${gen[@]}" "${flags[@]}" \
    -DTONEWRIGHT_SANITIZE=thread -DTONEWRIGHT_BENCH=OFF >/dev/null
  targets=()
  # The list is read once: grep -q closing the pipe early would fail the test under pipefail.
  known="$(cmake --build "$build" --target help)"
  for t in params_tests synth_tests tw_files_tests tw_cli_tests midi_test midi_jack_test emulator_test \
           tonewright-module reliability_test app_tests reliability_window_test; do
    if grep -q "^$t:" <<<"$known"; then targets+=("$t"); fi
  done
  step tsan-build cmake --build "$build" -j "$jobs" --target "${targets[@]}"
  # The window tests see Qt's threads (its file-info gatherer, its thread pool) besides the
  # program's; one of them goes through JACK as well.
  window_supp="$build/tsan-window.supp"
  cat "$root/tests/reliability/tsan.supp" "$root/tests/reliability/tsan-qt.supp" >"$window_supp"
  echo "sanitize: running the test programs with ThreadSanitizer"
  t_tsan=$SECONDS
  for t in "${targets[@]}"; do
    [[ "$t" == tonewright-module ]] && continue
    t_supp="$root/tests/reliability/tsan.supp"
    [[ "$t" == app_tests || "$t" == reliability_window_test ]] && t_supp="$window_supp"
    # The window's download through JACK is left to the plain run: slowed by the sanitizer, the
    # reader falls behind the dummy server, which then drops dumps, and the window does not ask
    # twice. midi_jack_test takes the same port layer through JACK here, and asks again.
    filter=()
    [[ "$t" == app_tests ]] &&
      filter=(--gtest_filter=-TransferTest.DownloadThroughJackFromTheModuleProgram)
    # The soak of random use runs a shorter sequence here: the sanitizer slows it tenfold. The
    # real-MIDI tests start tonewright-module (a window test through QProcess), whose child
    # only executes the program: die_after_fork=0 lets it.
    if ! ( cd "$build" && TSAN_OPTIONS="halt_on_error=1:die_after_fork=0:second_deadlock_stack=1:suppressions=$t_supp" \
           TONEWRIGHT_SOAK_ACTIONS="${TSAN_SOAK_ACTIONS:-200}" "$build/bin/$t" --gtest_brief=1 "${filter[@]}" ); then
      echo "sanitize: ThreadSanitizer run of $t FAILED"
      failed=1
    fi
  done
  echo "time: tsan-run $((SECONDS - t_tsan)) s"
fi
exit "$failed"
