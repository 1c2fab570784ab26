#!/bin/sh
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Runs a command in a D-Bus session of its own with a real GNOME Keyring,
# unlocked, whose keyrings live in a temporary folder: the test never sees
# (or changes) the keyring of the session it was started from.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export STATION_PRIVATE_KEYRING=1
dbus-run-session -- sh -c '
  echo -n station-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
  exec "$@"' keyring "$@"
