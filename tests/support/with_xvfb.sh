#!/bin/sh
# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Runs a window test on a real X11 window: an X server of its own (a free
# display number, so tests run side by side) with a 1366×768 laptop screen,
# and Qt's xcb platform: the window is exposed, activated and drawn when
# the server says so, as on a desktop, not at once as offscreen.
#   with_xvfb.sh TEST_BINARY [arguments...]
set -eu
preload=
if [ -n "${ASAN_OPTIONS:-}" ]; then
  # libxkbcommon-x11 copies the server's key names with strndup() out of
  # buffers that hold no closing NUL; strict string checks read on past the
  # length it gives and take that for an overflow.
  ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
  export ASAN_OPTIONS
  # Mesa's driver is unloaded as the window's X connection closes at exit;
  # what it still held then looks lost, from a module LeakSanitizer can no
  # longer name. Loaded from the start it stays (after the sanitizer's
  # runtime, which has to come first).
  runtime=$(ldd "$1" 2>/dev/null | sed -n 's/^[[:space:]]*libasan\.so[^ ]* => \([^ ]*\) .*$/\1/p')
  driver="${runtime%/*}/dri/swrast_dri.so"
  if [ -n "$runtime" ] && [ -f "$driver" ]; then
    preload="$runtime $driver"
  fi
fi
if [ -n "$preload" ]; then
  exec xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb LD_PRELOAD="$preload" "$@"
fi
exec xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb "$@"
