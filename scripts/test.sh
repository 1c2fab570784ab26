#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# A bounded fuzzing pass over the real-time message handling and the URL
# building (clang, libFuzzer); it runs first so CTest's summary closes the run.
if [[ "${SKIP_FUZZ:-}" != 1 ]]; then
  FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash scripts/fuzz.sh
fi
# The package as an organiser gets it: installed with apt-get, run, removed.
bash scripts/install-check.sh
cd build
ctest --output-on-failure --timeout 900 "$@"
