#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Builds the station and its Debian package: build/package/brindlecot-print-station_<version>_<arch>.deb
# (BUILD_DIR moves the build folder). Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake --preset default -B "$build" >/dev/null
fi
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target print-station station_package_files
(cd "$build" && cpack -G DEB -B package >/dev/null)
ls -t "$build"/package/*.deb | head -n 1
