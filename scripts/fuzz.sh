#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Builds the libFuzzer targets (clang, the "fuzz" preset) and runs each for a
# bounded time on a scratch copy of its seed corpus (fuzz/corpus/<target>). Exits non-zero when a
# fuzzer finds a crash, a leak or undefined behaviour; the reproducer is left
# in the scratch folder that the output names.
#   FUZZ_SECONDS=30 scripts/fuzz.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-30}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(realtime_frames_fuzz realtime_url_fuzz channel_auth_fuzz http_body_fuzz settings_file_fuzz
           user_record_fuzz game_card_fuzz preferences_file_fuzz)
fi

cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/station-fuzz.XXXXXX")"
status=0
for target in "${targets[@]}"; do
  corpus="$scratch/$target"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$target" ]; then
    cp -r "fuzz/corpus/$target/." "$corpus/"
  fi
  echo "== $target for ${seconds}s"
  if ! (cd "$scratch" && "$OLDPWD/build-fuzz/fuzz/$target" -max_total_time="$seconds" -max_len=65536 \
          -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 25); then
    status=1
  fi
  # A failing run leaves crash-*/leak-*/timeout-* files beside the corpus.
  if compgen -G "$scratch/crash-*" >/dev/null || compgen -G "$scratch/leak-*" >/dev/null \
     || compgen -G "$scratch/timeout-*" >/dev/null; then
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "fuzzing found a problem; reproducers in $scratch" >&2
else
  rm -rf "$scratch"
fi
exit "$status"
