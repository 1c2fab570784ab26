#!/bin/sh
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Runs a window test on a real X11 window: an X server of its own (a free
# display number, so tests run side by side) with a 1366×768 laptop screen,
# and Qt's xcb platform: the window is exposed, activated and drawn when
# the server says so, as on a desktop, not at once as offscreen.
exec xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb "$@"
