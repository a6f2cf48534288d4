#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz and runs each for FUZZ_SECONDS (default 30).
# Any crash, sanitizer report or failed check fails the script; the input that caused it is
# kept in build-fuzz/artifacts/<harness>/.
#
#   scripts/fuzz.sh                       every harness, 30 s each
#   FUZZ_SECONDS=600 scripts/fuzz.sh fuzz_module
#   build-fuzz/bin/fuzz_module build-fuzz/corpus/fuzz_module    (by hand, until stopped)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed"; exit 1
fi
mkdir -p "$build"
gen=()
if command -v ninja >/dev/null 2>&1 && [[ ! -f "$build/CMakeCache.txt" || -f "$build/build.ninja" ]]; then
  gen=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DTONEWRIGHT_FUZZ=ON -DTONEWRIGHT_SANITIZE=address,undefined \
  -DTONEWRIGHT_APP=OFF -DTONEWRIGHT_BENCH=OFF >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log"; exit 1; }
source "$root/scripts/steps.sh"
step fuzz-build cmake --build "$build" -j "$jobs" --target fuzzers
t_fuzz=$SECONDS

harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then
  for h in fuzz_syxfile fuzz_romtable fuzz_module fuzz_sysextext fuzz_receipt; do
    if [[ -x "$build/bin/$h" ]]; then harnesses+=("$h"); else echo "fuzz: $h not built (its library is missing)"; fi
  done
fi

"$build/bin/fuzz_seeds" "$build/seeds" >/dev/null
# The .syx harness splits files into temporary folders, the ROM table harness writes its table
# there: in memory where possible, removed after.
TW_FUZZ_TMPDIR="$(mktemp -d "$( [[ -d /dev/shm ]] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/tw-fuzz.XXXXXX")"
export TW_FUZZ_TMPDIR
trap 'rm -rf "$TW_FUZZ_TMPDIR"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# One harness: its run into its log, then its line (and on failure its report) into
# $build/$h.result, so that harnesses run side by side never mix their lines.
fuzz_one() {
  local h="$1"
  local seeds="$build/seeds/${h#fuzz_}" corpus="$build/corpus/$h" artifacts="$build/artifacts/$h"
  local log="$build/$h.log" result="$build/$h.result"
  mkdir -p "$corpus" "$artifacts"
  [[ -d "$seeds" ]] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  if "$build/bin/$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    local runs
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz: $h: $runs executions in ${seconds} s, no crash (corpus $(ls "$corpus" | wc -l) inputs)" >"$result"
    return 0
  fi
  {
    echo "fuzz: $h FAILED; the input is in $artifacts/"
    grep -E 'ERROR|fuzz check failed|runtime error|SUMMARY|artifact' "$log" | head -20 || tail -40 "$log"
  } >"$result"
  return 1
}

# As many harnesses at once as there are build jobs (cores): each still runs its full time.
failed=0
rm -f "$build"/*.result
for h in "${harnesses[@]}"; do
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
  fuzz_one "$h" &
done
wait || true
# A harness failed when its result line says so, or when it left none.
for h in "${harnesses[@]}"; do
  if [[ -s "$build/$h.result" ]]; then cat "$build/$h.result"; else echo "fuzz: $h FAILED; it gave no result"; failed=1; fi
  if grep -q " FAILED" "$build/$h.result" 2>/dev/null; then failed=1; fi
done
echo "time: fuzz-run $((SECONDS - t_fuzz)) s"
exit "$failed"
