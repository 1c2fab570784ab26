#include "home/diagnostics_report.h"

#include <QStringList>

namespace {

QString orElse(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString connectionChangeLine(const ConnectionChange& change)
{
    QString line = change.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") + change.status;
    // "Error: Over quota. Retrying..." already says why.
    if (!change.reason.isEmpty() && !change.status.contains(change.reason))
        line += QStringLiteral(": ") + change.reason;
    return line;
}

QString diagnosticsReport(const DiagnosticsFacts& facts)
{
    QStringList lines;
    lines << QStringLiteral("Brindlecot Printing Tool ") + facts.version
          << QStringLiteral("Settings file: ") + orElse(facts.settingsFile, QStringLiteral("none (built-in defaults)"))
          << QStringLiteral("API address: ") + facts.apiAddress
          << QStringLiteral("WebSocket address: ") + facts.websocketAddress
          << QStringLiteral("Chosen printer: ") + orElse(facts.chosenPrinter, QStringLiteral("none"))
          << QStringLiteral("Log file: ") + orElse(facts.logFile, QStringLiteral("none"));
    QString connection = QStringLiteral("Connection: ") + facts.connectionStatus;
    if (!facts.connectionReason.isEmpty() && !facts.connectionStatus.contains(facts.connectionReason))
        connection += QStringLiteral(" (") + facts.connectionReason + QLatin1Char(')');
    lines << connection << QStringLiteral("Connection changes:");
    if (facts.connectionChanges.isEmpty())
        lines << QStringLiteral("  none yet");
    // Newest first, as the view lists them.
    for (auto it = facts.connectionChanges.crbegin(); it != facts.connectionChanges.crend(); ++it)
        lines << QStringLiteral("  ") + connectionChangeLine(*it);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
