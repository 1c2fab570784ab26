#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Builds the station and its tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (the "asan" preset, in build-asan/) and runs the
# CTest suite there; the first report of either stops the test that made it
# and fails the run. The end-to-end test stays out (label e2e): it drives the
# same code as the integration tests, under xvfb, and is the slowest by far.
#   scripts/asan.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build-asan/build.ninja ]]; then
  cmake --preset asan >/dev/null
fi
# Only what CTest runs here (a test named after its binary, and the
# executable for the commands and the self-test): no benchmarks, no e2e.
mapfile -t known < <(cmake --build build-asan --target help | sed -n 's/^\([A-Za-z0-9_-]*\): .*/\1/p')
mapfile -t tests < <(ctest --test-dir build-asan -N -LE e2e | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
targets=()
for t in "${tests[@]}"; do
  if printf '%s\n' "${known[@]}" | grep -qx "$t"; then targets+=("$t"); fi
done
cmake --build build-asan --parallel "$(nproc)" --target print-station "${targets[@]}"
# LeakSanitizer checks every test at exit. The window tests (label gui) run
# with tests/support/lsan-qt-quick.supp, which names the images and textures
# Qt Quick itself still holds at exit; the others run with no suppression.
# STATION_ASAN_LEAKS=0 turns leak checking off.
leaks="${STATION_ASAN_LEAKS:-1}"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=${leaks}:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
suppressions="$PWD/tests/support/lsan-qt-quick.supp"
cd build-asan
status=0
ctest --output-on-failure --timeout 900 --parallel "$(nproc)" -LE 'e2e|gui' "$@" || status=$?
LSAN_OPTIONS="suppressions=${suppressions}:print_suppressions=0" \
  ctest --output-on-failure --timeout 900 --parallel "$(nproc)" -L gui -LE e2e "$@" || status=$?
exit "$status"
