#!/usr/bin/env bash
# Installs what is missing, builds, and starts tonewright with the arguments given.
# With no MIDI port on the machine the program is started on its virtual module,
# and without a display on a virtual X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
bin="${BUILD_DIR:-$root/build}/bin"
args=("$@")
if [[ " ${args[*]-} " != *" --virtual-module "* ]] && ! "$bin/tonewright-cli" ports --quiet >/dev/null 2>&1; then
  echo "run: no MIDI port on this machine; starting on the virtual module (--virtual-module)"
  args+=(--virtual-module)
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display; starting on a virtual X display (xvfb-run)"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/tonewright" "${args[@]}"
fi
exec "$bin/tonewright" "${args[@]}"
