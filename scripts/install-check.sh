#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Installs the built package the way an organiser would (apt-get install
# ./….deb), runs the installed program (its version, its self-test under
# Xvfb, a rendered card) and removes the package again, leaving nothing of it.
set -euo pipefail
cd "$(dirname "$0")/.."
deb="$(bash scripts/package.sh | tail -n 1)"
SUDO=""; [[ $(id -u) -eq 0 ]] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
work="$(mktemp -d)"
remove() { $SUDO apt-get purge -y -qq brindlecot-print-station >/dev/null 2>&1 || true; rm -rf "$work"; }
trap remove EXIT

echo "Installing $deb ($(du -k "$deb" | cut -f1) KiB)"
$SUDO apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null

# The installed program in a user session of its own: nothing of the
# developer's sign-in, settings or log is read or written.
session=(env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
         XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime")
mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
cd "$work"

version="$(/usr/bin/print-station --version)"
echo "$version"
[[ "$version" == "print-station $(dpkg-query -W -f='${Version}' brindlecot-print-station)" ]]

"${session[@]}" xvfb-run -a /usr/bin/print-station --self-test

"${session[@]}" /usr/bin/print-station render --sample -o "$work/sample.pdf"
head -c 5 "$work/sample.pdf" | grep -q '^%PDF-'
echo "Rendered a sample card ($(stat -c %s "$work/sample.pdf") bytes)"

cd - >/dev/null
$SUDO apt-get purge -y -qq brindlecot-print-station >/dev/null
for left in /usr/bin/print-station /etc/brindlecot-print-station /usr/share/applications/com.brindlecot.PrintStation.desktop; do
  if [[ -e $left ]]; then echo "still there after removal: $left" >&2; exit 1; fi
done
echo "Installed, ran and removed $(basename "$deb")"
