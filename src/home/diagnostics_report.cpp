// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/diagnostics_report.h"

#include <QStringList>

namespace {

// Builds the plain text of the diagnostics report from values gathered beforehand.
// diagnosticsReport() writes one labelled line per fact, using orElse() to put words in place of
// some empty values, and then lists the connection changes through connectionChangeLine().
// asSentence() gives the status and reason texts the same form in both places.
QString orElse(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

// "over quota" becomes "Over quota.", while "Retrying..." keeps its ending. Blank text is returned
// before the first and last characters are touched, as an empty string has neither.
QString asSentence(const QString& text)
{
    QString sentence = text.trimmed();
    if (sentence.isEmpty())
        return sentence;
    sentence[0] = sentence[0].toUpper();
    static const QString ends = QStringLiteral(".!?\u2026");
    if (!ends.contains(sentence.back()))
        sentence += QLatin1Char('.');
    return sentence;
}

// The reason is looked for in the status as received, with letter case counting, before either
// text is turned into a sentence.
QString connectionChangeLine(const ConnectionChange& change)
{
    QString line =
        change.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") + asSentence(change.status);
    // "Error: Over quota. Retrying..." already says why.
    if (!change.reason.isEmpty() && !change.status.contains(change.reason))
        line += QLatin1Char(' ') + asSentence(change.reason);
    return line;
}

QString diagnosticsReport(const DiagnosticsFacts& facts)
{
    QStringList lines;
    lines << QStringLiteral("Brindlecot Printing Tool ") + facts.version
          << QStringLiteral("Settings file: ") + orElse(facts.settingsFile, QStringLiteral("none (built-in defaults)"))
          << QStringLiteral("API address: ") + facts.apiAddress
          << QStringLiteral("WebSocket address: ") + facts.websocketAddress
          << QStringLiteral("Signed in as: ") + orElse(facts.account, QStringLiteral("nobody"))
          << QStringLiteral("Chosen printer: ") + orElse(facts.chosenPrinter, QStringLiteral("none"))
          << QStringLiteral("Printer state: ") + orElse(facts.printerState, QStringLiteral("not looked at yet"))
          << QStringLiteral("Log file: ") + orElse(facts.logFile, QStringLiteral("none"));
    // Left out altogether when empty, unlike the facts above, which keep their label and show a
    // substitute.
    if (!facts.keepAwake.isEmpty())
        lines << facts.keepAwake;
    QString connection = QStringLiteral("Connection: ") + asSentence(facts.connectionStatus);
    // The same rule as in connectionChangeLine(), so that the current state and the listed changes
    // read alike.
    if (!facts.connectionReason.isEmpty() && !facts.connectionStatus.contains(facts.connectionReason))
        connection += QLatin1Char(' ') + asSentence(facts.connectionReason);
    lines << connection << QStringLiteral("Connection changes:");
    if (facts.connectionChanges.isEmpty())
        lines << QStringLiteral("  none yet");
    // Newest first, as the view lists them.
    for (auto it = facts.connectionChanges.crbegin(); it != facts.connectionChanges.crend(); ++it)
        lines << QStringLiteral("  ") + connectionChangeLine(*it);
    // Ends in a line break, so text pasted after the report starts on its own line.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
