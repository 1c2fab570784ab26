# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# shellcheck shell=bash
# The local demo stack: the service double with one account, soketi, and a
# private CUPS with a cups-pdf queue (private-cups.sh). Sourced by the demo
# and the benchmarks; every peer listens on 127.0.0.1 on a free port.
#
# Expects ROOT (the repository) and DEMO_DIR (a folder of the stack's own).
# Sets the variables named in each function's comment; stop_demo_stack ends
# whatever was started.

PEERS_DIR="$ROOT/tests/peers"
DEMO_EMAIL="${DEMO_EMAIL:-demo@brindlecot.test}"
DEMO_USER_ID="${DEMO_USER_ID:-7}"
DEMO_USER_NAME="${DEMO_USER_NAME:-Demo Station}"
QUEUE_NAME="${QUEUE_NAME:-BrindlecotDemo}"

# shellcheck source=private-cups.sh
source "$ROOT/scripts/lib/private-cups.sh"

free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'
}

# wait_for_line FILE REGEX SECONDS: prints the first line of FILE matching
# REGEX (extended), waiting for it; fails when it does not come in time.
wait_for_line() {
  local file=$1 pattern=$2 seconds=$3 line
  for _ in $(seq 1 $((seconds * 10))); do
    line=$(grep -E -m1 "$pattern" "$file" 2>/dev/null || true)
    if [[ -n $line ]]; then
      echo "$line"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# A random token for the demo account; the double accepts exactly this one.
new_token() {
  node -e 'console.log(`${process.argv[1]}|` + require("crypto").randomBytes(24).toString("hex"))' "$DEMO_USER_ID"
}

# start_service_double PASSWORD TOKEN -> SERVICE_URL, SERVICE_PID
start_service_double() {
  local log="$DEMO_DIR/service-double.log"
  : > "$log"
  node "$PEERS_DIR/service/server.mjs" --port 0 --email "$DEMO_EMAIL" --password "$1" --token "$2" \
    --user-id "$DEMO_USER_ID" --user-name "$DEMO_USER_NAME" > "$log" 2>&1 &
  SERVICE_PID=$!
  local line
  line=$(wait_for_line "$log" '^service-double listening ' 20) || { cat "$log" >&2; return 1; }
  SERVICE_URL=${line##* }
}

# start_soketi [PORT] -> SOKETI_PORT, SOKETI_PID
start_soketi() {
  local log="$DEMO_DIR/soketi.log"
  : > "$log"
  (cd "$PEERS_DIR" && exec node realtime/soketi.mjs --port "${1:-0}") > "$log" 2>&1 &
  SOKETI_PID=$!
  local line
  line=$(wait_for_line "$log" '^soketi ready [0-9]+$' 60) || { cat "$log" >&2; return 1; }
  SOKETI_PORT=${line##* }
}

# write_station_settings FILE: the settings that point the station at the stack.
write_station_settings() {
  cat > "$1" <<ENV
# Written by the demo: the station against the local demo stack.
API_BASE_URL=$SERVICE_URL
NUXT_PUBLIC_PUSHER_APP_KEY=app-key
NUXT_PUBLIC_PUSHER_HOST=127.0.0.1
NUXT_PUBLIC_PUSHER_PORT=$SOKETI_PORT
NUXT_PUBLIC_PUSHER_SCHEME=http
NUXT_PUBLIC_PUSHER_APP_CLUSTER=eu
ENV
}

# store_sign_in STATION SETTINGS_FILE PASSWORD: signs the station in to the
# double with `print-station sign-in`, the login screen's own path, so the
# station starts signed in. XDG_DATA_HOME places the sign-in, as for the
# station itself.
store_sign_in() {
  printf '%s\n' "$3" | "$1" --env "$2" sign-in "$DEMO_EMAIL" > /dev/null
}

# start_xvfb -> XVFB_PID, DISPLAY (exported): a private X server on a free
# display number, for a machine without a display.
start_xvfb() {
  local n=99
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp > "$DEMO_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [[ -e /tmp/.X11-unix/X$n ]] && break
    sleep 0.1
  done
  [[ -e /tmp/.X11-unix/X$n ]] || { cat "$DEMO_DIR/xvfb.log" >&2; return 1; }
  export DISPLAY=":$n"
}

stop_demo_stack() {
  local pid
  for pid in "${STATION_PID:-}" "${SOKETI_PID:-}" "${SERVICE_PID:-}"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  done
  stop_private_cups
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null || true
  for pid in "${STATION_PID:-}" "${SOKETI_PID:-}" "${SERVICE_PID:-}" "${CUPSD_PID:-}" "${XVFB_PID:-}"; do
    [[ -n $pid ]] && wait "$pid" 2>/dev/null || true
  done
}
