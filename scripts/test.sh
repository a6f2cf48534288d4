#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, starts a JACK server on the
# dummy driver for the tests that go through real MIDI ports, and runs ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/steps.sh"
t_all=$SECONDS
step install "$root/scripts/install-deps.sh"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
step build "$root/scripts/build.sh" -DTONEWRIGHT_WERROR=ON
source "$root/scripts/jack.sh"
jack_start
trap jack_stop EXIT
cd "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
step ctest ctest --output-on-failure -j "$(nproc)" --timeout 300
# The suite again under AddressSanitizer/UndefinedBehaviorSanitizer and ThreadSanitizer, then
# each fuzz harness for a bounded time; both inside this JACK window.
"$root/scripts/sanitize.sh"
"$root/scripts/fuzz.sh"
# The plain layers and the command line built for Windows and run under Wine, the command line
# compared with this build's.
step cross-windows env LINUX_CLI="$BUILD_DIR/bin/tonewright-cli" bash "$root/scripts/cross-windows.sh"
echo "time: all $((SECONDS - t_all)) s"
