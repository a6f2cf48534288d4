#!/bin/sh
# Times `tonewright-cli sheet` of one patch in each format, and `bank-list` of 64 presets as
# PDF, from the start of the process to the file on disk: the median of RUNS runs (default 9).
# Usage: bench/sheets/sheets_bench.sh [build dir] [runs]
set -eu
build=${1:-build}
runs=${2:-9}
cli=$build/bin/tonewright-cli
[ -x "$cli" ] || { echo "build tonewright-cli first" >&2; exit 1; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
# A bank of 64 Synth dumps with random parameters, and its first patch alone.
python3 - "$dir" <<'PY'
import random, sys
random.seed(1)
out = bytearray()
for n in range(64):
    d = [0] * 670
    d[:9] = [0xF0, 0, 0, 0x1B, 2, 9, 0, 0, n]
    for r in range(274):
        v = random.choice([0, random.randint(0, 99)])
        d[9 + 2 * r], d[10 + 2 * r] = v >> 4, v & 15
    for i, b in enumerate(("Bench %d" % n).encode()):
        d[589 + 2 * i], d[590 + 2 * i] = b >> 4, b & 15
    d[-1] = 0xF7
    out += bytes(d)
open(sys.argv[1] + "/bank.syx", "wb").write(out)
open(sys.argv[1] + "/lead.syx", "wb").write(out[:670])
PY

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
time_ms() {
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
    i=$((i + 1))
  done | median
}

for format in pdf html csv md; do
  echo "sheet $format: $(time_ms "$cli" sheet "$dir/lead.syx" --format "$format" --out "$dir/out.$format") ms"
done
# Without a collection: the kinds' look-up in the user's own is not what is timed here.
echo "bank-list pdf: $(time_ms env XDG_DATA_HOME="$dir" "$cli" bank-list "$dir/bank.syx" --format pdf --out "$dir/bank.pdf") ms"
