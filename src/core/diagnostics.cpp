#include "core/diagnostics.h"

#include <cstdio>

namespace {
Diagnostics::Listener& listener()
{
    static Diagnostics::Listener l;
    return l;
}
} // namespace

void Diagnostics::line(const QString& text)
{
    // One line each: a value that holds line breaks must not split the line.
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QByteArray bytes = oneLine.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (listener())
        listener()(oneLine);
}

Diagnostics::Listener Diagnostics::setListener(Listener l)
{
    Listener previous = std::move(listener());
    listener() = std::move(l);
    return previous;
}
