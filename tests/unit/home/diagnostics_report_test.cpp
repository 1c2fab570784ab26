// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/diagnostics_report.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

// A change reads as whole sentences, never one message glued to the next
// ("Retrying...: server closed.."), and never says the reason twice.
TEST(DiagnosticsReport, EachChangeReadsAsWholeSentences)
{
    // The rows cover each joining rule: "server closed the connection" gains a capital and a full
    // stop, "10 s." keeps its single one, "Over quota" is dropped because the status already holds
    // it, and a closing question mark gets no full stop after it.
    struct Case
    {
        const char* status;
        const char* reason;
        // Holds only the text after the timestamp, which the assertion puts in front.
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {"Disconnected. Retrying...", "server closed the connection", "Disconnected. Retrying... Server closed the connection."},
        {"Reconnecting...", "no answer from the server for 10 s.", "Reconnecting... No answer from the server for 10 s."},
        {"Error: Over quota. Retrying...", "Over quota", "Error: Over quota. Retrying..."},
        {"Connected", "", "Connected."},
        {"Is the server there?", "", "Is the server there?"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ConnectionChange change;
        // The single-digit second pins the zero padding: 5 must read as "05".
        change.at = QDateTime(QDate(2026, 12, 15), QTime(14, 32, 5));
        change.status = QString::fromUtf8(c.status);
        change.reason = QString::fromUtf8(c.reason);
        EXPECT_EQ(connectionChangeLine(change), "2026-12-15 14:32:05  " + QString::fromUtf8(c.line));
    }
}

// Looks for separate lines in the report, so their order and any other lines may change without
// failing it.
TEST(DiagnosticsReport, TheReportNamesTheAccountAndThePrinterState)
{
    DiagnosticsFacts facts;
    facts.account = QStringLiteral("Ada (account 42)");
    facts.chosenPrinter = QStringLiteral("Roll A");
    facts.printerState = QStringLiteral("out of paper");
    facts.connectionStatus = QStringLiteral("Connected");
    const QString report = diagnosticsReport(facts);
    // Each "\n" makes the value end its line; the status "Connected" must gain a full stop.
    for (const char* line : {"Signed in as: Ada (account 42)\n", "Chosen printer: Roll A\n",
                             "Printer state: out of paper\n", "Connection: Connected.\n"})
        EXPECT_TRUE(report.contains(QLatin1String(line))) << line << "\n" << report.toStdString();

    // An empty state must read as words, not as a blank after the label.
    facts.printerState.clear();
    EXPECT_TRUE(diagnosticsReport(facts).contains("Printer state: not looked at yet\n"));
}
