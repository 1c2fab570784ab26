#pragma once

#include <QString>

#include <functional>

class QLoggingCategory;

// The one sink for diagnostic lines. Each line goes to standard output and is
// flushed at once, so a pipe or a log collector sees it as it happens.
// Never pass a token, a password or an Authorization header here.
//
// A line is a Qt message of one of the station's logging categories
// (core/log_categories.h): QT_LOGGING_RULES can turn a category off, and one
// message handler writes what is left, with the category's prefix, to the
// console, the log file and the listener. Qt's own messages keep Qt's
// handler.
namespace Diagnostics {

void line(const QLoggingCategory& category, const QString& text);
// A line of the station as a whole (category "station").
void line(const QString& text);

// Tests (and only tests) may listen to every line as it is written. Returns
// the previous listener so that a scoped capture can restore it.
using Listener = std::function<void(const QString&)>;
Listener setListener(Listener listener);

} // namespace Diagnostics
