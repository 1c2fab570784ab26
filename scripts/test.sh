#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# A bounded fuzzing pass over every parser of outside input (clang,
# libFuzzer, 15 s a target); it runs first so CTest's summary closes the run.
if [[ "${SKIP_FUZZ:-}" != 1 ]]; then
  FUZZ_SECONDS="${FUZZ_SECONDS:-15}" bash scripts/fuzz.sh
fi
# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer
# (ASAN=0 leaves it out of a local run).
if [[ "${ASAN:-1}" != 0 ]]; then
  bash scripts/asan.sh
fi
# The package as an organiser gets it: installed with apt-get, run, removed.
bash scripts/install-check.sh
cd build
ctest --output-on-failure --timeout 900 --parallel "$(nproc)" "$@"
