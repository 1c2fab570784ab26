// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The log a user may send around, after the moments that handle secrets: a
// sign-in typed into the window (the password goes out, the token comes back
// and is stored) and a whispered print (the channel is authorised with the
// token). Every line is in the log with its time; no secret is.
#include "app/station.h"
#include "core/diagnostics.h"
#include "core/diagnostics_log.h"
#include "core/notice_queue.h"
#include "core/rotating_log.h"
#include "diagnostic_capture.h"
#include "e2e_stack.h"
#include "platform/cups_print_service.h"
#include "window_driver.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives one Station in this process through its real window: sign-in on the login page, then one
// whispered game from a second peer, printed through the stack's CUPS. Everything the station says
// goes both to a RotatingLog on disk and to a DiagnosticCapture in memory. Once the station is
// gone, the file is compared with the capture line by line and then searched for the account's
// secrets.
TEST(StationLog, HoldsEveryLineAndNoSecretAfterASignInAndAPrint)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    E2eStack stack;
    const QString error = stack.startAll();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    QTemporaryDir state;
    RotatingLog log(state.filePath(QStringLiteral("brindlecot-print-station")));
    ASSERT_TRUE(log.open()) << log.error().toStdString();
    DiagnosticCapture diagnostics;
    // Puts the previous log back on every way out, a failed ASSERT's early return included. Being
    // declared after log, it is destroyed first, so Diagnostics is not left pointing at a dead
    // RotatingLog.
    struct Attached
    {
        RotatingLog* previous;
        ~Attached() { Diagnostics::attachLog(previous); }
    } attached{Diagnostics::attachLog(&log)};

    // Outlives the inner block because the lambda below appends to it for as long as the station
    // lives.
    QStringList notices;
    {
        Station::Overrides overrides;
        overrides.printService = std::make_unique<CupsPrintService>(stack.cups().address());
        Station station({stack.envFile(), stack.preferencesFile()}, std::move(overrides));
        QObject::connect(&station.notices(), &NoticeQueue::currentChanged, &station.notices(), [&] {
            if (station.notices().isVisible())
                notices << station.notices().text();
        });
        // Declared after station, so the engine and its QML objects are destroyed before the
        // station they use.
        QQmlApplicationEngine engine;
        QQuickWindow* window = WindowDriver::loadStationWindow(station, engine);
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window, 10000));

        QQuickItem* login = WindowDriver::waitForPage(window, "LoginPage");
        ASSERT_TRUE(login);
        WindowDriver::type(window, WindowDriver::item(login, "emailField"), E2eStack::account().email);
        WindowDriver::type(window, WindowDriver::item(login, "passwordField"), E2eStack::account().password);
        WindowDriver::click(window, WindowDriver::item(login, "loginButton"));
        QQuickItem* home = WindowDriver::waitForPage(window, "HomePage");
        ASSERT_TRUE(home) << diagnostics.lines.join('\n').toStdString();
        QQuickItem* selectedLine = WindowDriver::item(home, "selectedLine");
        ASSERT_TRUE(selectedLine && QTest::qWaitFor([&] { return selectedLine->isVisible(); }, 30000));

        NodePeer member;
        const QString joined = stack.startMember(member);
        ASSERT_TRUE(joined.isEmpty()) << joined.toStdString();
        member.write(QStringLiteral(R"(whisper {"name":"Log Final","player1":"Ada","player2":"Bo"})"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return stack.cups().outputs(E2eStack::Queue).size() == 1; }, 60000))
            << diagnostics.lines.join('\n').toStdString();
        // The output can exist before the station has reported it; leaving the block earlier would
        // destroy the station before its notice.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return notices.filter(QStringLiteral("Document printed successfully to ")).size() == 1; }, 20000))
            << notices.join('\n').toStdString();
    }

    QFile file(log.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList logged = text.split('\n', Qt::SkipEmptyParts);
    // Each diagnostic line, in order, behind its timestamp.
    ASSERT_EQ(logged.size(), diagnostics.lines.size()) << text.toStdString();
    // section(' ', 1) drops everything up to the first space, so "12:00 a b" becomes "a b"; a
    // timestamp containing a space would break this.
    for (int i = 0; i < logged.size(); ++i)
        EXPECT_EQ(logged[i].section(' ', 1), diagnostics.lines[i]) << i;
    // Shows that the whisper really was logged, so the searches below do not pass merely because
    // that moment is absent.
    EXPECT_FALSE(logged.filter(QStringLiteral("Print-game whisper received: ")).isEmpty()) << text.toStdString();

    const QString token = E2eStack::account().token;
    // The part after the first '|' is searched for as well: with "7|abc", a log holding only "abc"
    // still fails.
    for (const QString& secret : {token, token.section('|', 1), E2eStack::account().password})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in the log:\n" << text.toStdString();
    // Catches a logged request header even where the token itself was masked.
    EXPECT_FALSE(text.contains(QStringLiteral("Authorization"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Bearer"), Qt::CaseInsensitive)) << text.toStdString();
}

} // namespace
