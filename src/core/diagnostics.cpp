// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/diagnostics.h"

#include "core/diagnostics_log.h"
#include "core/log_categories.h"
#include "core/log_redaction.h"
#include "core/terminal_text.h"
#include "core/rotating_log.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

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

// The history thread writes lines too: one line at a time, whole, or a
// rotation could run under a half-written line. Recursive, so that a
// listener that writes a line of its own cannot deadlock.
QRecursiveMutex& sinkLock()
{
    static QRecursiveMutex lock;
    return lock;
}
} // namespace

namespace {

QtMessageHandler& qtHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void writeLine(const QString& text);

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const char* prefix = diagnosticPrefixOf(context.category);
    // Every level of a station category is written the same way (see
    // diagnostics.h); a fatal message still goes to Qt, which ends the
    // process after writing it.
    if (!prefix || type == QtFatalMsg) {
        if (QtMessageHandler previous = qtHandler()) {
            previous(type, context, message);
        } else {
            std::fprintf(stderr, "%s\n", qUtf8Printable(message));
            std::fflush(stderr);
        }
        return;
    }
    writeLine(QString::fromUtf8(prefix) + message);
}

} // namespace

void Diagnostics::installMessageHandler()
{
    static const bool installed = [] {
        qtHandler() = qInstallMessageHandler(handleMessage);
        return true;
    }();
    (void)installed;
}

void Diagnostics::line(const QLoggingCategory& category, const QString& text)
{
    installMessageHandler();
    if (!category.isInfoEnabled())
        return;
    QMessageLogger(nullptr, 0, nullptr).info(category).nospace().noquote() << text;
}

void Diagnostics::line(const QString& text)
{
    line(lcStation(), text);
}

namespace {

void writeLine(const QString& text)
{
    // One line each: a value that holds line breaks must not split the line.
    // Outside text (a game's name) may hold terminal escapes too: written
    // visibly, they neither act on the console nor forge a line in the file.
    QString oneLine = terminalSafe(text);
    // The console is often captured (a terminal's scrollback, a journal), so
    // it gets the same redaction as the file.
    oneLine = redactSecrets(oneLine);
    const QByteArray bytes = oneLine.toUtf8();
    const QMutexLocker locker(&sinkLock());
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (RotatingLog* log = attachedLog())
        log->append(Diagnostics::timestamp() + QLatin1Char(' ') + oneLine);
    if (listener())
        listener()(oneLine);
}

} // namespace

RotatingLog* Diagnostics::attachLog(RotatingLog* log)
{
    installMessageHandler();
    const QMutexLocker locker(&sinkLock());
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
    installMessageHandler();
    const QMutexLocker locker(&sinkLock());
    Listener previous = std::move(listener());
    listener() = std::move(l);
    return previous;
}
