#!/usr/bin/env bash
# check_install.sh BUILD_DIR SCRATCH_DIR FIND_ROM_TABLES
# Installs the build with `cmake --install` into a scratch prefix and unpacks the .deb that
# CPack makes of it into a scratch root. Each must hold the executables, the ROM tables, the
# desktop entry and the icon in their places; the program in bin/ must find its ROM tables in
# share/tonewright, and the installed window must start and quit after it is shown, working
# in "Tonewright" in the documents folder, not in the folder remembered from a run that took
# the folder it is installed in.
set -euo pipefail
build="$1"
scratch="$2"
find_tables="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
scratch="$(cd "$scratch" && pwd -P)"

fail() {
  echo "install check: $*" >&2
  exit 1
}

# check_installed ROOT REMEMBERED: REMEMBERED is the file page's folder of the last run, an
# installation folder that the window must not take.
check_installed() {
  local root="$1" remembered="$2" name
  echo "install check: $root"
  for name in bin/tonewright bin/tonewright-cli bin/tonewright-module; do
    [[ -f "$root/$name" && -x "$root/$name" ]] || fail "$root/$name is missing or not executable"
  done
  for name in share/applications/tonewright.desktop \
              share/icons/hicolor/scalable/apps/tonewright.svg; do
    [[ -s "$root/$name" ]] || fail "$root/$name is missing"
  done
  grep -qx 'Exec=tonewright' "$root/share/applications/tonewright.desktop" ||
    fail "the desktop entry does not start tonewright"
  grep -qx 'Icon=tonewright' "$root/share/applications/tonewright.desktop" ||
    fail "the desktop entry does not name the icon"
  # Nothing beside the executables, so the tables can only be found in share/tonewright.
  if compgen -G "$root/bin/*.dbf" >/dev/null; then
    fail "ROM tables in $root/bin"
  fi
  local expected found
  expected="$root/share/tonewright/PeaveySpectrumSynthPatches.dbf 192
$root/share/tonewright/PeaveySpectrumBass2Patches.dbf 192"
  found="$("$find_tables" "$root/bin")" || fail "the ROM tables are not found from $root/bin"
  [[ "$found" == "$expected" ]] || fail "ROM tables found as
$found
instead of
$expected"

  "$root/bin/tonewright-cli" --version >/dev/null || fail "installed tonewright-cli does not run"
  "$root/bin/tonewright-module" --help >/dev/null || fail "installed tonewright-module does not run"

  # The window opens the Synth's table while it starts; without it, it would show the error in
  # a message box and wait there. ALSA, not the JACK server that other tests use: the window
  # opens every port it finds. The settings go to the scratch folder, not the user's.
  local home="$scratch/home" log="$scratch/window.log" status=0
  local conf="$home/.config/Tonewright/Tonewright.conf"
  rm -rf "$home"
  mkdir -p "$home/Documents" "$(dirname "$conf")"
  printf '[folders]\nfilePage=%s\nload=%s\n' "$remembered" "$remembered" >"$conf"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    timeout 120 "$root/bin/tonewright" --quit-after-show --midi-api alsa 2>"$log" || status=$?
  if ((status != 0)) || ! grep -q '^first window shown' "$log" ||
    ! grep -q '^start-up completed' "$log"; then
    cat "$log" >&2
    ((status == 124)) && fail "the installed window was not shown within 120 s: it waits on a message, most likely of a ROM table it did not find"
    fail "the installed window ended with status $status before it was shown"
  fi
  # The folders it kept at closing: the one it worked in, which it made.
  [[ -d "$home/Documents/Tonewright" ]] || fail "the installed window did not make $home/Documents/Tonewright"
  grep -qx "filePage=$home/Documents/Tonewright" "$conf" ||
    fail "the installed window did not work in $home/Documents/Tonewright: $(grep '^filePage=' "$conf")"
  grep -qx "load=$home/Documents/Tonewright" "$conf" ||
    fail "the installed window chose $remembered in the folder tree: $(grep '^load=' "$conf")"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_installed "$scratch/prefix" "$scratch/prefix/bin"

cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
debs=("$scratch"/package/tonewright_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no tonewright_*.deb"
deb="${debs[0]}"
[[ "$(dpkg-deb -f "$deb" Package)" == tonewright ]] || fail "the package is not named tonewright"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libqt6svg6 librtmidi libshp; do
  [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
done
dpkg -x "$deb" "$scratch/root"
check_installed "$scratch/root/usr" /usr/bin
echo "install check: passed"
