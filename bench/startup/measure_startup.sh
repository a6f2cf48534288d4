#!/bin/sh
# Start-up of the window under Xvfb, side by side with an empty QMainWindow of the same size
# started the same way, and with that window showing a menu bar and one line of text (the
# least a window with words in it costs: the font system's start-up): time from exec to the
# first painted window, the CPU time and the resident memory of each process, over RUNS cold
# starts of each (default 5), taken in turns so that a change in the machine's load falls on
# all. The program's whole run ends once its start-up has completed (the other pages, the
# ports, the folder tree, the device and the first detection begun, all after the first
# paint); that time is printed as well. Prints each run, the medians and the ratios of the
# first-paint medians. The program runs on settings of its own (a scratch XDG_CONFIG_HOME), so
# the user's remembered settings neither count nor change. It is started twice a turn: with the
# file page's folder remembered as an empty folder, and as a folder of 2,000 entries (files,
# .syx files among them, folders and links, as in /usr/bin); both start-up medians are printed
# with their difference.
# Usage: bench/startup/measure_startup.sh [path/to/tonewright] [runs] [path/to/empty_window_bench]
set -eu
exe=${1:-build/bin/tonewright}
runs=${2:-5}
empty=${3:-$(dirname "$exe")/empty_window_bench}
[ -x "$exe" ] || { echo "no program at $exe" >&2; exit 1; }
[ -x "$empty" ] || { echo "no empty window program at $empty (build empty_window_bench)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }

display=:$(( ($$ % 400) + 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
out=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$out"' EXIT INT TERM
sleep 1

# The file page's two folders.
mkdir -p "$out/folders/empty" "$out/folders/large"
n=0
while [ $n -lt 2000 ]; do
  case $((n % 20)) in
  0 | 1 | 2 | 3) mkdir "$out/folders/large/folder$n" ;;
  4) ln -s "folder$((n - 4))" "$out/folders/large/link$n" ;;
  5) printf '\360\000\000\033\011\367' >"$out/folders/large/patch$n.syx" ;;
  *) printf '#!/bin/sh\necho %s\n' "$n" >"$out/folders/large/program$n" ;;
  esac
  n=$((n + 1))
done
[ "$(ls -A "$out/folders/large" | wc -l)" -eq 2000 ] || { echo "the folder of 2,000 entries is not complete" >&2; exit 1; }

# remember FOLDER: the program's scratch settings name FOLDER as the file page's folder.
remember() {
  mkdir -p "$out/config/Tonewright"
  printf '[folders]\nfilePage=%s\n' "$1" >"$out/config/Tonewright/Tonewright.conf"
}

# run NAME PROGRAM ARGS...: one cold start; appends "wall shown rss cpu started" to $out/NAME
# (started: the program's "start-up completed" time from exec, 0 for the reference windows).
run() {
  name=$1
  shift
  start=$(date +%s%3N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$out/config \
    /usr/bin/time -f 'rss_kib=%M cpu_s=%U+%S' "$@" >/dev/null 2>"$out/err" ||
    { cat "$out/err" >&2; exit 1; }
  end=$(date +%s%3N)
  wall=$((end - start))
  painted=$(sed -n 's/^first window shown after [0-9]* ms, at \([0-9]*\) ms since the epoch$/\1/p' "$out/err")
  shown=$((painted - start))
  completed=$(sed -n 's/^start-up completed after \([0-9]*\) ms$/\1/p' "$out/err")
  started=0
  [ -n "$completed" ] && started=$((completed + shown - $(sed -n 's/^first window shown after \([0-9]*\) ms.*/\1/p' "$out/err")))
  rss=$(sed -n 's/^rss_kib=\([0-9]*\) .*/\1/p' "$out/err")
  cpu=$(sed -n 's/^rss_kib=[0-9]* cpu_s=\(.*\)$/\1/p' "$out/err" | awk -F+ '{ printf "%d", ($1 + $2) * 1000 }')
  echo "run $i $name: first paint ${shown} ms after exec, whole run ${wall} ms (cpu ${cpu} ms), rss $((rss / 1024)) MiB"
  echo "$wall $shown $rss $cpu $started" >>"$out/$name"
}

i=0
while [ $i -lt "$runs" ]; do
  i=$((i + 1))
  remember "$out/folders/empty"
  run program "$exe" --virtual-module --quit-after-show
  remember "$out/folders/large"
  run large "$exe" --virtual-module --quit-after-show
  run empty "$empty"
  run text "$empty" --text
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for name in program large empty text; do
  echo "median $name: first paint $(cut -d' ' -f2 "$out/$name" | median) ms after exec," \
       "whole run $(cut -d' ' -f1 "$out/$name" | median) ms," \
       "cpu of the whole run $(cut -d' ' -f4 "$out/$name" | median) ms," \
       "rss $(( $(cut -d' ' -f3 "$out/$name" | median) / 1024 )) MiB"
done
s=$(cut -d' ' -f5 "$out/program" | median)
l=$(cut -d' ' -f5 "$out/large" | median)
echo "median program: start-up completed $s ms after exec with an empty file folder," \
     "$l ms with a file folder of 2,000 entries ($((l - s)) ms more)"
p=$(cut -d' ' -f2 "$out/program" | median)
e=$(cut -d' ' -f2 "$out/empty" | median)
t=$(cut -d' ' -f2 "$out/text" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "first paint: program / empty window = $(ratio "$p" "$e")," \
     "program / window with text = $(ratio "$p" "$t")," \
     "window with text / empty window = $(ratio "$t" "$e")"
