# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# shellcheck shell=bash
# Starts a private CUPS scheduler with one PDF queue, leaving the machine's own
# CUPS alone. Sourced by the demo; expects DEMO_DIR and QUEUE_NAME, and
# free_port (demo-stack.sh).
#   start_private_cups -> sets CUPS_PORT, CUPS_SERVER, PDF_OUT, CUPSD_PID
start_private_cups() {
  local root="$DEMO_DIR/cups"
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  mkdir -p "$root"/{spool/tmp,cache,state,log} "$DEMO_DIR/pdf" "$DEMO_DIR/pdf-spool"
  # The filters run as lp and must reach the spool and the output folder.
  chmod 755 "$DEMO_DIR" "$root"
  chmod 777 "$DEMO_DIR/pdf"
  CUPS_PORT=$(free_port)
  cat > "$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
User lp
Group lp
SystemGroup root
FileDevice No
CONF
  cat > "$root/cupsd.conf" <<CONF
Listen 127.0.0.1:$CUPS_PORT
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  /usr/sbin/cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" &
  CUPSD_PID=$!
  CUPS_SERVER="127.0.0.1:$CUPS_PORT"
  local listening=0
  for _ in $(seq 1 150); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$CUPS_PORT") 2>/dev/null; then listening=1; break; fi
    kill -0 "$CUPSD_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ((!listening)); then
    echo "The private cupsd did not start:" >&2
    tail -n 20 "$root/log/error_log" >&2 2>/dev/null || true
    return 1
  fi
  # Configurations left by a demo that was killed outright: their cupsd is gone.
  local stale port
  for stale in /etc/cups/cups-pdf-brindlecot-demo-*.conf; do
    [[ -e $stale ]] || continue
    port=${stale##*-}; port=${port%.conf}
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || rm -f "$stale"
  done
  # cups-pdf reads the configuration named by its device URI's path.
  local instance="brindlecot-demo-$CUPS_PORT"
  cat > "/etc/cups/cups-pdf-$instance.conf" <<CONF
Out $DEMO_DIR/pdf
AnonDirName $DEMO_DIR/pdf
Spool $DEMO_DIR/pdf-spool
Log $root/log
Label 2
CONF
  CUPS_PDF_CONF="/etc/cups/cups-pdf-$instance.conf"
  # lpadmin warns that PPD drivers are deprecated on every call; show its
  # output only when it fails.
  local said
  if ! said=$(lpadmin -h "$CUPS_SERVER" -p "$QUEUE_NAME" -E -v "cups-pdf:/$instance" -P "$ppd" \
    -D "Brindlecot demo roll printer" 2>&1); then
    echo "$said" >&2
    return 1
  fi
  PDF_OUT="$DEMO_DIR/pdf"
}

stop_private_cups() {
  [[ -n "${CUPSD_PID:-}" ]] && kill "$CUPSD_PID" 2>/dev/null || true
  [[ -n "${CUPS_PDF_CONF:-}" ]] && rm -f "$CUPS_PDF_CONF" || true
}
