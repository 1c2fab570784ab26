#pragma once

#include <QString>
#include <functional>

// The one sink for diagnostic lines. Each line goes to standard output and is
// flushed at once, so a pipe or a log collector sees it as it happens.
// Never pass a token, a password or an Authorization header here.
namespace Diagnostics {

void line(const QString& text);

// Tests (and only tests) may listen to every line as it is written. Returns
// the previous listener so that a scoped capture can restore it.
using Listener = std::function<void(const QString&)>;
Listener setListener(Listener listener);

} // namespace Diagnostics
