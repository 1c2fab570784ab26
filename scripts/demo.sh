#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# The station against a local demo stack, in one command: installs what is
# missing and builds, starts the service double with a demo account, soketi
# and a private CUPS with a PDF queue, then the station. Ctrl-C (or closing
# the window) stops all of it. Send it print requests with scripts/whisper.sh.
#
#   scripts/demo.sh [--no-build] [--signed-in] [STATION OPTIONS...]
#
#   --no-build    use the station already built (BUILD_DIR, default build/)
#   --signed-in   start already signed in as the demo account (always so
#                 when there is no display: nobody could type in Xvfb)
#
# Environment: DEMO_PASSWORD (the demo account's password; a demo value by
# default), DEMO_EMAIL, DEMO_DIR (where the stack keeps its files, default
# /tmp/brindlecot-demo), BUILD_DIR.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

build=1
signed_in=0
station_args=()
for arg in "$@"; do
  case $arg in
    --no-build) build=0 ;;
    --signed-in) signed_in=1 ;;
    *) station_args+=("$arg") ;;
  esac
done

BUILD_DIR=$(cd "${BUILD_DIR:-build}" 2>/dev/null && pwd || echo "$ROOT/${BUILD_DIR:-build}")
DEMO_DIR="${DEMO_DIR:-/tmp/brindlecot-demo}"
DEMO_PASSWORD="${DEMO_PASSWORD:-darts-demo-180}"
STATE_FILE="$DEMO_DIR/stack.env"

if [[ $(id -u) -ne 0 ]]; then
  echo "The demo runs a private CUPS scheduler, which needs root: sudo scripts/demo.sh" >&2
  exit 1
fi

if [[ -f $STATE_FILE ]]; then
  old_pid=$(sed -n 's/^DEMO_PID=//p' "$STATE_FILE")
  if [[ -n $old_pid ]] && kill -0 "$old_pid" 2>/dev/null; then
    echo "A demo is already running (process $old_pid, $STATE_FILE); stop it first." >&2
    exit 1
  fi
fi

if ((build)); then
  bash scripts/install-deps.sh
  bash scripts/build.sh
fi
STATION="$BUILD_DIR/print-station"
[[ -x $STATION ]] || { echo "No station at $STATION; build it first (scripts/build.sh)." >&2; exit 1; }

# DEMO_DIR comes from the environment and this runs as root: clear only a
# folder that an earlier demo made (it carries the marker), never anything else.
DEMO_MARKER="$DEMO_DIR/.brindlecot-demo"
if [[ -e $DEMO_DIR && ! -f $DEMO_MARKER ]]; then
  if [[ ! -d $DEMO_DIR || -n "$(ls -A "$DEMO_DIR")" ]]; then
    echo "$DEMO_DIR exists and was not made by the demo; choose another DEMO_DIR." >&2
    exit 1
  fi
fi
if [[ -f $DEMO_MARKER ]]; then
  rm -rf "$DEMO_DIR"
fi
mkdir -p "$DEMO_DIR"
touch "$DEMO_MARKER"
# shellcheck source=lib/demo-stack.sh
source "$ROOT/scripts/lib/demo-stack.sh"

cleanup() {
  trap - EXIT INT TERM
  echo
  echo "Stopping the demo stack..."
  stop_demo_stack
  rm -f "$STATE_FILE"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

token=$(new_token)
start_service_double "$DEMO_PASSWORD" "$token"
start_soketi
start_private_cups
write_station_settings "$DEMO_DIR/station.env"

# The station keeps its sign-in under XDG_DATA_HOME: a folder of the demo's
# own, so the user's real sign-in and printer choice stay untouched.
export XDG_DATA_HOME="$DEMO_DIR/data"
# Its log and its one-per-session claim too: a station the user already runs
# must neither take the demo's start over nor share its log with it.
export XDG_STATE_HOME="$DEMO_DIR/state" XDG_RUNTIME_DIR="$DEMO_DIR/runtime"
export CUPS_SERVER
mkdir -p -m 700 "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"

headless=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  headless=1
  signed_in=1
fi
if ((signed_in)); then
  store_sign_in "$STATION" "$DEMO_DIR/station.env" "$DEMO_PASSWORD"
fi

# What scripts/whisper.sh needs to reach the stack. The token is the demo
# account's on the local double only; the file is readable by its owner alone.
umask 077
cat > "$STATE_FILE" <<STATE
DEMO_PID=$$
SERVICE_URL=$SERVICE_URL
SOKETI_PORT=$SOKETI_PORT
CUPS_SERVER=$CUPS_SERVER
QUEUE_NAME=$QUEUE_NAME
PDF_OUT=$PDF_OUT
CHANNEL=presence-user.$DEMO_USER_ID
DEMO_TOKEN=$token
STATE
umask 022

cat <<INFO

Brindlecot demo stack is up (all on 127.0.0.1):
  service double   $SERVICE_URL
  soketi           port $SOKETI_PORT (Pusher protocol 7, app key "app-key")
  private CUPS     $CUPS_SERVER, queue "$QUEUE_NAME"; PDFs land in $PDF_OUT
  state file       $STATE_FILE

Demo account:  e-mail   $DEMO_EMAIL
               password $DEMO_PASSWORD
INFO
if ((headless)); then
  echo "No display found: the station runs under Xvfb (an X server without a screen), already signed in as the demo account."
elif ((signed_in)); then
  echo "The station starts signed in as the demo account."
else
  echo "Sign in with the account above in the station's window."
fi
cat <<INFO

Send a print request (in another terminal):
  scripts/whisper.sh [GAME.json]

Stop everything: Ctrl-C here.

INFO

((headless)) && start_xvfb
"$STATION" --env "$DEMO_DIR/station.env" "${station_args[@]+"${station_args[@]}"}" &
STATION_PID=$!
status=0
wait "$STATION_PID" || status=$?
STATION_PID=
echo "The station has ended (status $status)."
exit "$status"
