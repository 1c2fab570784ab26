#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Installs what is missing, builds, and starts the print station.
#
#   scripts/start.sh              the local demo stack and the station against
#                                 it (scripts/demo.sh: demo account, soketi, a
#                                 CUPS PDF queue); send it games with scripts/whisper.sh
#   scripts/start.sh --env FILE   the station against the service that FILE names
#
# Without a display the station runs under Xvfb and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} != --env && ${1:-} != --env=* ]]; then
  exec bash scripts/demo.sh "$@"
fi
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: running the station under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/print-station "$@"
fi
exec ./build/print-station "$@"
