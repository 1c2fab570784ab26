// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <functional>

class QLoggingCategory;

// The one sink for diagnostic lines. Each line goes to standard output and is
// flushed at once, so a pipe or a log collector sees it as it happens.
// Never pass a token, a password or an Authorization header here.
//
// A line is a Qt message of one of the station's logging categories
// (core/log_categories.h), written with Qt's own macros and the whole text
// streamed once, unquoted:
//
//     qCWarning(lcHistory).noquote() << QStringLiteral("... could not be recorded: ") + why;
//
// One message handler writes every message of a station category, with the
// category's prefix, to the console, the log file and the listener. The
// level says how much the line matters, not how it reads: a warning, an
// info and a debug line of the same text are written alike, so the console
// and the file keep the texts that scripts and the tests look for.
//
// - qCWarning: something failed or was refused (a file that cannot be read
//   or written, an answer that is no good, a try that will be made again).
// - qCInfo: what the station did or decided (started, connected, moved a
//   file, a setting it reads).
// - qCDebug: detail for whoever chases a fault. Off unless asked for with
//   QT_LOGGING_RULES="station.*.debug=true", so nothing a user, a test or a
//   script relies on may be a debug line.
//
// QT_LOGGING_RULES can also quiet a category or a level ("station.realtime.
// info=false"). Messages of other categories (Qt's own) keep the handler
// that was installed before ours.
namespace Diagnostics {

// Installs the message handler. The station's entry point does it first of
// all; it is also done by the first line(), setListener() or attachLog(), so
// that a test or a benchmark that only captures lines sees them all. Only
// the first call installs.
void installMessageHandler();

// An info line written directly: the station's own code says its level
// with the macros above; tests use this to put lines through the sink.
void line(const QLoggingCategory& category, const QString& text);
// A line of the station as a whole (category "station").
void line(const QString& text);

// Tests (and only tests) may listen to every line as it is written. Returns
// the previous listener so that a scoped capture can restore it.
using Listener = std::function<void(const QString&)>;
Listener setListener(Listener listener);

} // namespace Diagnostics
