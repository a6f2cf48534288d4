#!/bin/sh
# Times `tonewright-cli library DIR --json` over 10,000 one-dump files under 100 folders
# (6.7 MB), made in a temporary folder by library_bench. Warm: the files cached, the median
# of RUNS runs (default 7). Cold: the page cache dropped before each run (as root, where
# /proc/sys/vm/drop_caches can be written), else each file's pages dropped one by one
# (posix_fadvise; the folders' entries then stay cached), the median of RUNS runs.
# Usage: bench/library/library_bench.sh [build dir] [runs]
set -eu
build=${1:-build}
runs=${2:-7}
cli=$build/bin/tonewright-cli
bench=$build/bin/library_bench
[ -x "$cli" ] && [ -x "$bench" ] || { echo "build tonewright-cli and library_bench first" >&2; exit 1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT INT TERM
"$bench" --make-tree "$tree/lib"
echo "tree: $(find "$tree/lib" -name '*.syx' | wc -l) files, $(du -sb "$tree/lib" | cut -f1) bytes on disk (with folders)"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One run: wall-clock and CPU milliseconds, the output checked once.
one_run() {
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S' -o "$tree/cpu" "$cli" library "$tree/lib" --json >"$tree/out.json"
  end=$(date +%s%N)
  cpu=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$tree/cpu")
  echo "$(( (end - start) / 1000000 )) $cpu"
}

"$cli" library "$tree/lib" --json >"$tree/out.json"
patches=$(grep -c '"sound"' "$tree/out.json")
groups=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["duplicates"]))' "$tree/out.json" 2>/dev/null || echo "?")
echo "listed: $patches patches, $groups duplicate groups, $(wc -c <"$tree/out.json") bytes of JSON"

: >"$tree/warm"
i=0
while [ $i -lt "$runs" ]; do
  i=$((i + 1))
  one_run >>"$tree/warm"
done
echo "warm: median $(cut -d' ' -f1 "$tree/warm" | median) ms wall, $(cut -d' ' -f2 "$tree/warm" | median) ms cpu" \
     "(runs: $(cut -d' ' -f1 "$tree/warm" | tr '\n' ' '))"

if (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
  how="the whole page cache dropped"
else
  how="drop_caches not permitted here: each file's pages dropped (posix_fadvise), folder entries stay cached"
fi
: >"$tree/cold"
i=0
while [ $i -lt "$runs" ]; do
  i=$((i + 1))
  sync
  (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null || "$bench" --evict "$tree/lib"
  one_run >>"$tree/cold"
done
echo "cold ($how): median $(cut -d' ' -f1 "$tree/cold" | median) ms wall, $(cut -d' ' -f2 "$tree/cold" | median) ms cpu" \
     "(runs: $(cut -d' ' -f1 "$tree/cold" | tr '\n' ' '))"
