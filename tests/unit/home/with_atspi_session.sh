#!/bin/sh
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Runs a window test as a screen reader would meet it: a session bus of its
# own (the accessibility bus comes by D-Bus activation), a real X server and
# Qt's AT-SPI bridge on.
# Qt joins the accessibility bus only if it is already running when the
# window starts: it is asked for (and so started) first.
exec dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  exec "$0" env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$@"' \
  "$(dirname "$0")/../../support/with_xvfb.sh" "$@"
