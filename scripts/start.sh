#!/usr/bin/env bash
# Installs what is missing, builds, and starts the print station. Without a
# display it runs under Xvfb and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running the station under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/print-station "$@"
fi
exec ./build/print-station "$@"
