#!/usr/bin/env bash
# Builds the plain libraries, their tests, tonewright-cli and tonewright-module for 64-bit
# Windows with MinGW-w64, runs every test program under Wine, and runs the command line on the
# same files under Wine and on Linux and fails where the two print differently.
#
# The dependencies come from Debian's source packages, fetched with an apt set-up of this
# script's own (its sources list, state and cache live in the build folder; the machine's apt
# sources stay as they are): RtMidi (its WinMM back end), SQLiteCpp, SQLite, and shapelib's
# DBF code. GoogleTest is the one in /usr/src/googletest.
#
# CROSS_BUILD_DIR (default build-windows/) is the build folder, JOBS the number of compile jobs
# (default: every core). LINUX_CLI names a Linux tonewright-cli to compare with; without it the
# script builds one into its build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/steps.sh"
out="${CROSS_BUILD_DIR:-$root/build-windows}"
jobs="${JOBS:-$(nproc)}"
deps="$out/deps"
prefix="$deps/prefix"
mkdir -p "$out" "$deps"

install_packages() {
  local missing=() pkg
  for pkg in g++-mingw-w64-x86-64-posix wine64 dpkg-dev xz-utils tcl cmake ninja-build \
    pkg-config googletest; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if ((${#missing[@]} == 0)); then
    echo "install: every package is there"
    return
  fi
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The machine's Debian suite, from its own apt sources.
debian_suite() {
  local suite
  suite=$(grep -hE '^Suites:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | head -n1)
  if [[ -z "$suite" && -f /etc/apt/sources.list ]]; then
    suite=$(awk '$1 == "deb" && $0 ~ /debian/ {for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /^(http|https|file):/) {print $i; exit}}' /etc/apt/sources.list)
  fi
  [[ -n "$suite" ]] || suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "$suite"
}

fetch_sources() {
  local apt="$deps/apt" suite
  suite=$(debian_suite)
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$apt/sources" "$deps/src"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    >"$apt/sources.list"
  cat >"$apt/apt.conf" <<EOF
Dir::State "$apt";
Dir::State::Lists "$apt/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt/cache";
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources";
Dir::Etc::Parts "$apt/parts";
APT::Sandbox::User "root";
EOF
  export APT_CONFIG="$apt/apt.conf"
  apt-get update -q
  cd "$deps/src"
  # shapelib's own source package cannot be fetched from the archive here (its files answer
  # 404), so its DBF code comes from the copy Debian ships in the gdal source package, which
  # GDAL's maintainers keep in step with shapelib; Debian's patches to gdal leave it alone.
  apt-get source -q --download-only rtmidi sqlitecpp sqlite3 gdal
  unset APT_CONFIG
  rm -rf rtmidi sqlitecpp sqlite3 shapelib
  dpkg-source --no-check -x rtmidi_*.dsc rtmidi
  dpkg-source --no-check -x sqlitecpp_*.dsc sqlitecpp
  dpkg-source --no-check -x sqlite3_*.dsc sqlite3
  mkdir -p shapelib
  tar -xJf gdal_*.orig.tar.xz -C shapelib --strip-components=4 --wildcards \
    '*/ogr/ogrsf_frmts/shape/dbfopen.c' '*/ogr/ogrsf_frmts/shape/shapefil.h'
}

# The cross build is for the tests, so it is optimised lightly and without debug information,
# which roughly halves its compile time.
optimise=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG")
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

build_dependencies() {
  local toolchain="$root/cmake/mingw-w64-x86_64.cmake" src="$deps/src"
  local cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTONEWRIGHT_WINDOWS_DEPS="$prefix"
    "${optimise[@]}" "${launcher[@]}" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)
  # RtMidi and GoogleTest build beside SQLite, SQLiteCpp and shapelib, which follow each other.
  (cmake -S "$src/rtmidi" -B "$deps/build-rtmidi" "${cross[@]}" -DRTMIDI_API_WINMM=ON \
    -DRTMIDI_API_JACK=OFF -DRTMIDI_BUILD_TESTING=OFF >/dev/null &&
    cmake --build "$deps/build-rtmidi" -j "$jobs" --target install >/dev/null) &
  local rtmidi=$!
  (cmake -S /usr/src/googletest -B "$deps/build-googletest" "${cross[@]}" >/dev/null &&
    cmake --build "$deps/build-googletest" -j "$jobs" --target install >/dev/null) &
  local googletest=$!
  # SQLite's amalgamation (sqlite3.c) is generated from its source tree with native tools.
  mkdir -p "$deps/sqlite3-amalgamation"
  (cd "$deps/sqlite3-amalgamation" && "$src/sqlite3/configure" --disable-tcl >configure.log &&
    make -j "$jobs" sqlite3.c >make.log)
  cmake -S "$root/cmake/windows" -B "$deps/build-c" "${cross[@]}" \
    -DSHAPELIB_SOURCE_DIR="$src/shapelib" -DSQLITE_AMALGAMATION_DIR="$deps/sqlite3-amalgamation"
  cmake --build "$deps/build-c" -j "$jobs" --target install
  cmake -S "$src/sqlitecpp" -B "$deps/build-sqlitecpp" "${cross[@]}" -DSQLITECPP_INTERNAL_SQLITE=OFF \
    -DSQLITECPP_RUN_CPPLINT=OFF -DSQLITECPP_RUN_CPPCHECK=OFF -DSQLITECPP_BUILD_TESTS=OFF
  cmake --build "$deps/build-sqlitecpp" -j "$jobs" --target install
  wait "$rtmidi" || { echo "cross-windows: RtMidi did not build" >&2; return 1; }
  wait "$googletest" || { echo "cross-windows: GoogleTest did not build" >&2; return 1; }
}

build_tonewright() {
  cmake -S "$root" -B "$out/tonewright" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTONEWRIGHT_WINDOWS_DEPS="$prefix" \
    "${optimise[@]}" "${launcher[@]}" -DTONEWRIGHT_APP=OFF -DTONEWRIGHT_BENCH=OFF \
    -DTONEWRIGHT_PCH=OFF -DTONEWRIGHT_WERROR=ON
  cmake --build "$out/tonewright" -j "$jobs"
}

# Wine keeps its Windows in a prefix folder of this build's own.
export WINEPREFIX="$out/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_ready() {
  /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 || true
}
# Wine's server for this prefix ends with the script.
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT

run_tests() {
  cd "$out/tonewright"
  ctest --output-on-failure -j "$jobs" --timeout 600
}

linux_cli() {
  if [[ -n "${LINUX_CLI:-}" ]]; then
    echo "$LINUX_CLI"
    return
  fi
  cmake -S "$root" -B "$out/linux" -G Ninja "${optimise[@]}" "${launcher[@]}" -DTONEWRIGHT_APP=OFF \
    -DTONEWRIGHT_TESTS=OFF -DTONEWRIGHT_BENCH=OFF >&2
  cmake --build "$out/linux" -j "$jobs" --target tonewright-cli >&2
  echo "$out/linux/bin/tonewright-cli"
}

# The command line's runs that must print the same (and write the same bytes) on both systems,
# in a copy of the same input files each: names with spaces and letters beyond ASCII.
compare_cli() {
  local linux work="$out/compare"
  linux=$(linux_cli)
  rm -rf "$work"
  mkdir -p "$work/input"
  "$linux" fetch --all --virtual-module --out "$work/fetched" >/dev/null
  local fetched=("$work"/fetched/*.syx)
  (cd "$work/input" &&
    "$linux" join "${fetched[@]:0:12}" --out "Zwölf Klänge ÆØÅ.syx" >/dev/null &&
    cp "${fetched[20]}" "Lead Sound é 東京.syx" &&
    mkdir "Bänke Ω" && cp "${fetched[@]:30:3}" "Bänke Ω/")
  local runs=(
    'info "Zwölf Klänge ÆØÅ.syx" "Lead Sound é 東京.syx"'
    'info --json "Zwölf Klänge ÆØÅ.syx"'
    'params --json "Lead Sound é 東京.syx"'
    'library .'
    'library . --json --duplicates'
    'split "Zwölf Klänge ÆØÅ.syx" --out "Geteilt ö"'
    'join "Bänke Ω"/*.syx "Lead Sound é 東京.syx" --out "Wieder zusammen ü.syx"'
    'rename "Lead Sound é 東京.syx" "Fat Lead" --out "Umbenannt ß.syx"'
    'mutate "Lead Sound é 東京.syx" --amount 20 --seed 7 --out "Mutiert ä.syx"'
    'info "Wieder zusammen ü.syx" "Umbenannt ß.syx" "Mutiert ä.syx" "Geteilt ö"/*.syx'
    'info "Fehlt ä.syx"'
  )
  local side run exe
  for side in linux windows; do
    cp -a "$work/input" "$work/$side"
    exe="$linux"
    [[ $side == windows ]] && exe="$out/tonewright/bin/tonewright-cli.exe"
    (cd "$work/$side" &&
      for run in "${runs[@]}"; do
        echo "## tonewright-cli $run"
        if [[ $side == windows ]]; then
          eval "LC_ALL=C.UTF-8 /usr/lib/wine/wine64 \"$exe\" $run" 2>&1 || echo "exit status $?"
        else
          eval "\"$exe\" $run" 2>&1 || echo "exit status $?"
        fi
      done
      echo "## the files"
      find . -type f | LC_ALL=C sort | while read -r f; do md5sum "$f"; done) >"$work/$side.txt"
  done
  if ! diff -u "$work/linux.txt" "$work/windows.txt"; then
    echo "cross-compare: tonewright-cli printed or wrote differently on Windows (above)" >&2
    return 1
  fi
  echo "cross-compare: ${#runs[@]} command lines print the same and write the same files on Windows"
}

step cross-install install_packages
step cross-sources fetch_sources
step cross-dependencies build_dependencies
step cross-wine wine_ready
step cross-build build_tonewright
step cross-tests run_tests
step cross-compare compare_cli
