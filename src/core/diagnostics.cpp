#include "core/diagnostics.h"
#include "core/diagnostics_log.h"

#include "core/log_redaction.h"
#include "core/rotating_log.h"

#include <QDateTime>

#include <cstdio>

namespace {
Diagnostics::Listener& listener()
{
    static Diagnostics::Listener l;
    return l;
}

RotatingLog*& attachedLog()
{
    static RotatingLog* log = nullptr;
    return log;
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
    if (RotatingLog* log = attachedLog())
        log->append(timestamp() + QLatin1Char(' ') + redactSecrets(oneLine));
    if (listener())
        listener()(oneLine);
}

RotatingLog* Diagnostics::attachLog(RotatingLog* log)
{
    RotatingLog* previous = attachedLog();
    attachedLog() = log;
    return previous;
}

QString Diagnostics::timestamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

Diagnostics::Listener Diagnostics::setListener(Listener l)
{
    Listener previous = std::move(listener());
    listener() = std::move(l);
    return previous;
}
