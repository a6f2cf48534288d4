#!/bin/sh
# The Library page over 10,000 one-dump files under 100 folders (the tree library_bench
# writes): the window's first full listing, files cached and, as root, with the page cache
# dropped before each run; and the longest gap between event-loop turns while it indexes.
# Usage: bench/librarypage/librarypage_bench.sh [build dir] [runs]
set -eu
build=${1:-build}
runs=${2:-5}
page=$build/bin/librarypage_bench
tree_maker=$build/bin/library_bench
[ -x "$page" ] && [ -x "$tree_maker" ] || { echo "build librarypage_bench and library_bench first" >&2; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT INT TERM
"$tree_maker" --make-tree "$tree/lib"
echo "tree: $(find "$tree/lib" -name '*.syx' | wc -l) files"
QT_QPA_PLATFORM=offscreen "$page" "$tree/lib" "$runs" 2>/dev/null
if [ "$(id -u)" = 0 ]; then
  QT_QPA_PLATFORM=offscreen "$page" "$tree/lib" "$runs" --cold 2>/dev/null
else
  echo "cold: not measured (dropping the page cache needs root)"
fi
