#!/bin/sh
# Start-up of the window under Xvfb: time from exec to the first painted window, and the
# resident memory of the process, over RUNS cold starts (default 5); prints each run and the
# medians. The CPU time of each run is printed too: on a busy machine it shows the program's
# own work where the wall-clock times also count the waits for a core. Usage: bench/startup/measure_startup.sh [path/to/tonewright] [runs]
set -eu
exe=${1:-build/bin/tonewright}
runs=${2:-5}
[ -x "$exe" ] || { echo "no program at $exe" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }

display=:$(( ($$ % 400) + 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT INT TERM
sleep 1

out=$(mktemp)
i=0
while [ $i -lt "$runs" ]; do
  i=$((i + 1))
  start=$(date +%s%3N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb /usr/bin/time -f 'rss_kib=%M cpu_s=%U+%S' "$exe" --virtual-module --quit-after-show \
    >/dev/null 2>"$out.err" || { cat "$out.err" >&2; exit 1; }
  end=$(date +%s%3N)
  wall=$((end - start))
  painted=$(sed -n 's/^first window shown after [0-9]* ms, at \([0-9]*\) ms since the epoch$/\1/p' "$out.err")
  shown=$((painted - start))
  rss=$(sed -n 's/^rss_kib=\([0-9]*\) .*/\1/p' "$out.err")
  cpu=$(sed -n 's/^rss_kib=[0-9]* cpu_s=\(.*\)$/\1/p' "$out.err" | awk -F+ '{ printf "%d", ($1 + $2) * 1000 }')
  echo "run $i: first paint ${shown} ms after exec, whole run ${wall} ms (cpu ${cpu} ms), rss $((rss / 1024)) MiB"
  echo "$wall $shown $rss $cpu" >>"$out"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median: first paint $(cut -d' ' -f2 "$out" | median) ms after exec," \
     "whole run (to exit after the first paint) $(cut -d' ' -f1 "$out" | median) ms," \
     "cpu of the whole run $(cut -d' ' -f4 "$out" | median) ms," \
     "rss $(( $(cut -d' ' -f3 "$out" | median) / 1024 )) MiB"
rm -f "$out" "$out.err"
