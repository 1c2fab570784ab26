#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# The station at rest: its resident memory after N minutes connected and idle
# on the home screen, and the CPU time it used over those minutes. Starts the
# real print-station, signed in beforehand (a stored token), against the
# local demo stack, under Xvfb when there is no display.
#
#   bench/home_idle.sh [MINUTES=10] [STATIONS=1] [ROUTES=0]
#                                        (BUILD_DIR: where print-station is, default build/;
#                                         PERF_RECORD=FILE: a call-graph profile of the idle
#                                         minutes to FILE instead of perf's count)
#
# With ROUTES=N the private CUPS has N more queues and the measured station
# routes eight boards to each (boards 9-16 to the first, and so on), so it
# watches N + 1 printers, as a venue with a printer per row of boards does.
#
# With STATIONS=2 a second station of the same account runs beside it (its
# own folders), so the measured station hears and answers
# another every 30 s, keeps its list of stations current and its file for
# `print-station routes` written, as two laptops of one venue do.
#
# Reads /proc/<pid>/status (VmRSS) once a minute and /proc/<pid>/stat
# (utime + stime, in clock ticks) at the start and the end of the idle time.
# Where perf is installed it also counts the process's task clock over the
# same minutes (every thread, to the microsecond: at a few tens of
# milliseconds the clock tick is too coarse to compare two builds). The
# times the window's thread went to sleep and woke again
# (voluntary_ctxt_switches) count its wakes: each is a timer, a frame or an
# event it had to handle. Needs root for the private CUPS, like the demo.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MINUTES=${1:-10}
STATIONS=${2:-1}
ROUTES=${3:-0}
BUILD_DIR=$(cd "${BUILD_DIR:-$ROOT/build}" && pwd)
STATION="$BUILD_DIR/print-station"
[[ -x $STATION ]] || { echo "No station at $STATION (build first, or set BUILD_DIR)" >&2; exit 1; }

DEMO_DIR=$(mktemp -d /tmp/brindlecot-idle-XXXXXX)
chmod 755 "$DEMO_DIR"
QUEUE_NAME=BrindlecotIdle
# shellcheck source=../scripts/lib/demo-stack.sh
source "$ROOT/scripts/lib/demo-stack.sh"
cleanup() {
  stop_second
  stop_demo_stack
  rm -rf "$DEMO_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
SECOND_PID=
stop_second() { [[ -n $SECOND_PID ]] && kill "$SECOND_PID" 2>/dev/null || true; }

password=idle-bench-pass
start_service_double "$password" "$(new_token)"
start_soketi
start_private_cups
write_station_settings "$DEMO_DIR/station.env"
export XDG_DATA_HOME="$DEMO_DIR/data" CUPS_SERVER
# A session of the bench's own: its own one-station claim and log.
export XDG_STATE_HOME="$DEMO_DIR/state" XDG_RUNTIME_DIR="$DEMO_DIR/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
store_sign_in "$STATION" "$DEMO_DIR/station.env" "$password"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
for r in $(seq 1 "$ROUTES"); do
  lpadmin -h "$CUPS_SERVER" -p "BrindlecotIdleRoute$r" -E -v "cups-pdf:/brindlecot-demo-$CUPS_PORT" -P "$ppd" > /dev/null 2>&1 \
    || { echo "cannot add route queue $r" >&2; exit 1; }
  "$STATION" --env "$DEMO_DIR/station.env" routes set "$((r * 8 + 1))-$((r * 8 + 8))" \
    "$(lpoptions -h "$CUPS_SERVER" -p "BrindlecotIdleRoute$r" | tr " " "\n" | sed -n "s/^printer-uri-supported=//p")" > /dev/null
done
platform="the display ${DISPLAY:-}"
if [[ -z "${DISPLAY:-}" ]]; then
  start_xvfb
  platform="Xvfb $DISPLAY"
fi

"$STATION" --env "$DEMO_DIR/station.env" > "$DEMO_DIR/station.log" 2>&1 &
STATION_PID=$!
# Connected and on the account's channel: the server listed its members.
wait_for_line "$DEMO_DIR/station.log" '^Users: ' 60 > /dev/null || { cat "$DEMO_DIR/station.log" >&2; exit 1; }
if [[ $STATIONS == 2 ]]; then
  (
    export XDG_DATA_HOME="$DEMO_DIR/second/data" XDG_STATE_HOME="$DEMO_DIR/second/state" \
      XDG_RUNTIME_DIR="$DEMO_DIR/second/runtime" XDG_CONFIG_HOME="$DEMO_DIR/second/config"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    store_sign_in "$STATION" "$DEMO_DIR/station.env" "$password"
    "$STATION" --env "$DEMO_DIR/station.env" routes name "Second station" > /dev/null
    exec "$STATION" --env "$DEMO_DIR/station.env" -platform offscreen > "$DEMO_DIR/second.log" 2>&1
  ) &
  SECOND_PID=$!
  wait_for_line "$DEMO_DIR/station.log" '^Station Second station ' 60 > /dev/null \
    || { cat "$DEMO_DIR/second.log" >&2; exit 1; }
fi
# Let the printer listing and the first frames finish before the idle time starts.
sleep 5

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$STATION_PID/stat"; }
rss_mib() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$STATION_PID/status"; }
log_lines() { wc -l < "$DEMO_DIR/station.log"; }

gui_wakes() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$STATION_PID/status"; }
# Every thread's time on a CPU (schedstat, in ns) and its wakes, one line each:
# "tid name ns wakes". Names can hold spaces; they are squeezed to one word.
thread_times() {
  local task
  for task in /proc/"$STATION_PID"/task/*; do
    printf '%s %s %s %s\n' "${task##*/}" "$(tr -c '[:alnum:]\n' _ < "$task/comm")" \
      "$(awk '{ print $1 }' "$task/schedstat")" "$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$task/status")"
  done 2> /dev/null
}

start_ticks=$(cpu_ticks)
start_lines=$(log_lines)
start_wakes=$(gui_wakes)
thread_times > "$DEMO_DIR/threads.start"
PERF_PID=
if [[ -n ${PERF_RECORD:-} ]]; then
  # A call-graph profile of the idle minutes instead of the count, for perf report.
  perf record -q -g -F 2000 -o "$PERF_RECORD" -p "$STATION_PID" -- sleep $((MINUTES * 60)) 2> /dev/null &
elif command -v perf > /dev/null; then
  perf stat -e task-clock -x, -o "$DEMO_DIR/perf.csv" -p "$STATION_PID" -- sleep $((MINUTES * 60)) 2> /dev/null &
  PERF_PID=$!
fi
echo "print-station (pid $STATION_PID) connected and idle on $platform, $STATIONS station(s) on the account, $ROUTES route(s); sampling for $MINUTES minute(s)"
printf '%8s %12s\n' minute "VmRSS (MiB)"
printf '%8d %12.1f\n' 0 "$(rss_mib)"
for minute in $(seq 1 "$MINUTES"); do
  sleep 60
  kill -0 "$STATION_PID" 2>/dev/null || { echo "the station ended" >&2; cat "$DEMO_DIR/station.log" >&2; exit 1; }
  printf '%8d %12.1f\n' "$minute" "$(rss_mib)"
done
end_ticks=$(cpu_ticks)
end_wakes=$(gui_wakes)
thread_times > "$DEMO_DIR/threads.end"
cpu_ms=$(( (end_ticks - start_ticks) * 1000 / ticks ))
echo "resident memory after $MINUTES minute(s) idle: $(rss_mib) MiB"
echo "CPU time over those $MINUTES minute(s) (user + system): ${cpu_ms} ms (clock tick $((1000 / ticks)) ms)"
if [[ -n $PERF_PID ]] && wait "$PERF_PID" && [[ -s $DEMO_DIR/perf.csv ]]; then
  awk -F, '$3 == "task-clock" { printf "CPU time over those minutes, every thread (perf task-clock): %.1f ms\n", $1 }' \
    "$DEMO_DIR/perf.csv"
fi
echo "wakes of the window's thread over those minutes: $((end_wakes - start_wakes))"
# Which threads the time went to (threads started during the minutes count from zero).
echo "each thread over those minutes (time on a CPU, wakes):"
awk 'NR == FNR { ns[$1] = $3; wk[$1] = $4; next }
     { d = $3 - ns[$1]; w = $4 - wk[$1]; if (d > 0 || w > 0) printf "  %-18s %8.1f ms %7d\n", $2, d / 1e6, w }' \
  "$DEMO_DIR/threads.start" "$DEMO_DIR/threads.end" | sort -k2 -nr -t' ' | head -20
idle_log=$(tail -n +"$((start_lines + 1))" "$DEMO_DIR/station.log")
# Each "Users: " line is the channel joined again on a new connection.
rejoined=$(grep -c '^Users: ' <<< "$idle_log" || true)
echo "channel joined again while idle (a new connection each time): $rejoined"
echo "diagnostic lines written while idle: $(( $(log_lines) - start_lines ))"
head -20 <<< "$idle_log"
