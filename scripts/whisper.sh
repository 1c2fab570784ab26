#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Sends one print request to the station of the running demo (scripts/demo.sh)
# the way the web app does: a pusher-js member of the account's presence
# channel whispers "client-print-game" with a game. Then waits for the
# scorecard's PDF and says where it landed.
#
#   scripts/whisper.sh [GAME.json | -]
#
# Without an argument a built-in game is sent; "-" reads the game from
# standard input. DEMO_DIR names the demo's folder (default /tmp/brindlecot-demo).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEMO_DIR="${DEMO_DIR:-/tmp/brindlecot-demo}"
STATE_FILE="$DEMO_DIR/stack.env"

if [[ ! -r $STATE_FILE ]]; then
  echo "No demo is running ($STATE_FILE is missing). Start one with: scripts/demo.sh" >&2
  exit 1
fi
# Read the state as data, never run it.
state() { sed -n "s/^$1=//p" "$STATE_FILE"; }
SOKETI_PORT=$(state SOKETI_PORT)
SERVICE_URL=$(state SERVICE_URL)
PDF_OUT=$(state PDF_OUT)
CUPS_SERVER=$(state CUPS_SERVER)
QUEUE_NAME=$(state QUEUE_NAME)
CHANNEL=$(state CHANNEL)
DEMO_TOKEN=$(state DEMO_TOKEN)

BUILT_IN='{"name":"Demo Final","legs_to_play":5,"tournament_name":"Brindlecot Open","event_name":"Mixed Pairs","board":"Board 3","player1":"Teodor Ashcombe & Ida Marsh","player2":"Osric Dunmere & Lena Holt","writer":"Mara Lind","track_180":true,"track_171":false,"track_high_checkout":true}'

case "${1:-}" in
  "") game=$BUILT_IN ;;
  -) game=$(cat) ;;
  *) game=$(cat -- "$1") ;;
esac

# One line of JSON for the member's command channel. The station prints only
# a JSON object; anything else is sent all the same, to show it dropped.
compact=$(node -e '
  let value;
  try { value = JSON.parse(process.argv[1]); }
  catch (e) { console.error(`Not JSON: ${e.message}`); process.exit(2); }
  if (value === null || typeof value !== "object") {
    console.error("The game must be a JSON object (or, to see a request dropped, an array).");
    process.exit(2);
  }
  console.log(JSON.stringify(value));' "$game")

count_pdfs() { find "$PDF_OUT" -maxdepth 1 -name '*.pdf' 2>/dev/null | wc -l; }
before=$(count_pdfs)

work=$(mktemp -d)
log="$work/member.log"
trap 'exec 3>&- 2>/dev/null; [[ -n ${member_pid:-} ]] && kill "$member_pid" 2>/dev/null; rm -rf "$work"; true' EXIT
# The member reads commands from a pipe and writes what it sees to a file.
mkfifo "$work/commands"
(cd "$ROOT/tests/peers" && exec node realtime/member.mjs --port "$SOKETI_PORT" --channel "$CHANNEL" \
  --auth-url "$SERVICE_URL/api/broadcasting/auth" --token "$DEMO_TOKEN") < "$work/commands" > "$log" 2>&1 &
member_pid=$!
exec 3> "$work/commands"

wait_line() {
  for _ in $(seq 1 $(($2 * 10))); do
    grep -qE "$1" "$log" && return 0
    sleep 0.1
  done
  return 1
}
if ! wait_line '^member ready ' 20; then
  echo "Could not join $CHANNEL on soketi port $SOKETI_PORT:" >&2
  cat "$log" >&2
  exit 1
fi
echo "whisper $compact" >&3
wait_line '^whispered ' 10 || { cat "$log" >&2; exit 1; }
echo "leave" >&3
echo "Sent client-print-game on $CHANNEL: $compact"
if [[ $compact == \[* ]]; then
  echo "A request that is not a JSON object is dropped by the station (see its output): nothing is printed."
  exit 0
fi

for _ in $(seq 1 300); do
  if (( $(count_pdfs) > before )); then
    # cups-pdf writes the file in place: it is whole once the queue is empty.
    for _ in $(seq 1 300); do
      [[ -z $(lpstat -h "$CUPS_SERVER" -o "$QUEUE_NAME" 2>/dev/null) ]] && break
      sleep 0.1
    done
    newest=$(ls -t "$PDF_OUT"/*.pdf | head -n1)
    echo "Printed: $newest"
    exit 0
  fi
  sleep 0.1
done
echo "No new PDF in $PDF_OUT after 30 s (the station drops a request that is not a game object; see its output)." >&2
exit 1
