// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

class RotatingLog;

// The log file behind the diagnostics sink (core/diagnostics.h): while one is
// attached, every line also goes there behind a timestamp, with any secret
// it might hold hidden (core/log_redaction.h). The desktop station attaches
// its own; the other ways in write to standard output only.
namespace Diagnostics {

// Attaches the log that every later line also goes to (nullptr detaches it);
// the caller keeps it alive while it is attached. Returns the previous one.
RotatingLog* attachLog(RotatingLog* log);

// The timestamp each logged line starts with: local time with its offset
// from UTC and milliseconds, e.g. 2026-12-15T09:30:00.123+01:00.
QString timestamp();

} // namespace Diagnostics
