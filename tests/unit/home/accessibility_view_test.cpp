// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The home screen as a screen reader meets it: through Qt's AT-SPI bridge on
// a session bus of the test's own, queried by python3-pyatspi as any
// accessibility client would (with_atspi_session.sh sets the scene).
#include "home_page_view.h"

#include <QProcess>

namespace {

class AccessibilityView : public HomePageView
{
protected:
    // What the client reads or does; the window answers meanwhile.
    QStringList atspi(const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess client;
        client.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral(STATION_SOURCE_DIR "/tests/unit/home/atspi_tree.py"),
                                 QCoreApplication::applicationName()}
                         + arguments);
        const bool done = QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 20000);
        if (!done)
            client.kill();
        if (exitCode)
            *exitCode = done ? client.exitCode() : -1;
        const QString errors = QString::fromUtf8(client.readAllStandardError());
        if (!errors.isEmpty())
            std::cerr << errors.toStdString();
        return QString::fromUtf8(client.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The lines of objects in `role` named `name`, with their states.
    static QStringList named(const QStringList& lines, const QString& role, const QString& name)
    {
        QStringList found;
        for (const QString& line : lines)
            if (line.section(QLatin1Char('\t'), 0, 0) == role && line.section(QLatin1Char('\t'), 1, 1) == name)
                found << line.section(QLatin1Char('\t'), 2);
        return found;
    }
};

} // namespace

// The band reads its state; each switch is found by its label, with its
// role and state, and pressing it through the client turns it.
TEST_F(AccessibilityView, AScreenReaderFindsTheBandAndEverySwitchByName)
{
    if (qEnvironmentVariable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != QLatin1String("1"))
        GTEST_SKIP() << "needs with_atspi_session.sh";
    listOnePrinter();
    settle();
    const QStringList tree = atspi({});
    ASSERT_FALSE(tree.isEmpty());

    EXPECT_EQ(named(tree, "status bar", "NOT RECEIVING. Not receiving print requests — Disconnected").size(), 1)
        << tree.join('\n').toStdString();

    const std::vector<std::pair<const char*, const char*>> switches = {
        {"Start when I log in", "startAtLogin"},
        {"Keep this computer awake while signed in", "keepAwake"},
        {"Print every card here", "printsEveryCard"}};
    for (const auto& [name, objectName] : switches) {
        SCOPED_TRACE(name);
        const QStringList found = named(tree, "check box", QString::fromUtf8(name));
        ASSERT_EQ(found.size(), 1) << tree.join('\n').toStdString();
        EXPECT_EQ(found[0].split(',').contains("checked"), item(objectName)->property("checked").toBool());
    }
    for (const char* name : {"Refresh printers", "Hall view", "Print Sample Scorecard", "Choose printer"})
        EXPECT_EQ(named(tree, "push button", QString::fromUtf8(name)).size(), 1) << name;

    ASSERT_FALSE(item("printsEveryCard")->property("checked").toBool());
    int status = -1;
    atspi({"press", "Print every card here"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return item("printsEveryCard")->property("checked").toBool(); }, 3000));
    const QStringList after = named(atspi({}), "check box", "Print every card here");
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0].split(',').contains("checked"));
}
