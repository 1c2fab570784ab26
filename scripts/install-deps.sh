#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Installs the Debian packages and npm packages that building, running and
# testing the station need. Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

PKGS=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-websockets-dev libqt6sql6-sqlite qt6-pdf-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qtqml qml6-module-qtqml-models
  qt6-declarative-dev-tools
  libgl1-mesa-dev libgl1-mesa-dri
  nlohmann-json3-dev libhpdf-dev libcups2-dev
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  xvfb xauth openssl
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang
  nodejs npm fonts-dejavu-core
  dpkg-dev desktop-file-utils appstream lintian binutils
  ccache lld python3-dbusmock at-spi2-core python3-pyatspi
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# node and npm may come from outside Debian's packages on some machines.
if command -v node >/dev/null && command -v npm >/dev/null; then
  tmp=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || tmp+=("$p"); done
  missing=("${tmp[@]+"${tmp[@]}"}")
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ -f tests/peers/package-lock.json ]]; then
  if [[ ! -d tests/peers/node_modules ]] || [[ tests/peers/package-lock.json -nt tests/peers/node_modules/.package-lock.json ]]; then
    (cd tests/peers && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
