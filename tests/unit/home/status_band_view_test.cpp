// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_page_view.h"

namespace {

const QString RollA = QStringLiteral("ipp://localhost/printers/roll-a");

// The band as the window draws it: its words, and the colour of the band
// itself, sampled from a grab of the window.
struct Band
{
    QString text;
    QColor colour;
};

class StatusBandView : public HomePageView
{
protected:
    Band band(const QString& screenshotName = {})
    {
        QQuickItem* bandItem = item("statusBand");
        const QImage image = screenshot(screenshotName.isEmpty() ? QStringLiteral("home-band") : screenshotName);
        return {item("statusLine")->property("text").toString(), pixelOf(image, bandItem, 2, 2)};
    }
    QColor container(Tone tone) const { return theme.toneContainer(tone); }
};

} // namespace

// The first thing on the screen, larger than any card title, in the colour
// of the state: red while nothing can arrive, green once cards print, orange
// while the chosen printer holds them.
TEST_F(StatusBandView, ShowsTheThreeStatesInTheirColours)
{
    listOnePrinter();
    QQuickItem* line = item("statusLine");
    ASSERT_TRUE(line && line->isVisible());
    EXPECT_EQ(line->property("font").value<QFont>().pixelSize(), 32);
    // Above the cards, whose titles stay as they were.
    EXPECT_LT(item("statusBand")->mapToScene(QPointF(0, 0)).y(), item("printerCard")->mapToScene(QPointF(0, 0)).y());
    EXPECT_EQ(item("statusBand")->width(), window->width());

    const Band disconnected = band(QStringLiteral("home-not-receiving"));
    EXPECT_EQ(disconnected.text, "Not receiving print requests — Disconnected");
    EXPECT_EQ(disconnected.colour, container(Tone::Red));

    openLast();
    joinChannel();
    const Band ready = band(QStringLiteral("home-ready"));
    EXPECT_EQ(ready.text, "Ready — printing to Roll A");
    EXPECT_EQ(ready.colour, container(Tone::Green));

    printService.reportCondition(RollA, QStringLiteral("the printer is paused"));
    const Band paused = band(QStringLiteral("home-printer-paused"));
    EXPECT_EQ(paused.text, "Printer paused — cards wait in the queue");
    EXPECT_EQ(paused.colour, container(Tone::Orange));
    EXPECT_TRUE(shown("printerProblemLine"));

    // A lost connection outweighs the printer: nothing can arrive at all.
    socket().serverClose(1006, QString());
    step();
    const Band lost = band();
    EXPECT_TRUE(lost.text.startsWith("Not receiving print requests — ")) << lost.text.toStdString();
    EXPECT_EQ(lost.colour, container(Tone::Red));
}

// Beneath the state: the last card the printer took, with its board and time.
TEST_F(StatusBandView, NamesTheLastCardSent)
{
    listOnePrinter();
    openLast();
    joinChannel();
    EXPECT_FALSE(shown("lastCardLine"));
    sendOnChannel("client-print-game", Json{{"name", "Quarter Final 2"}, {"board", "3"}});
    ASSERT_EQ(printService.jobs.size(), 1u);
    // Not before the service took it.
    EXPECT_FALSE(shown("lastCardLine"));
    const QString before = QTime::currentTime().toString("HH:mm");
    printService.answerJob(0, PrintOutcome{true, std::nullopt, 7, QString()});
    const QString after = QTime::currentTime().toString("HH:mm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("lastCardLine"); }, 2000));
    const QString last = item("lastCardLine")->property("text").toString();
    EXPECT_TRUE(last == "Last card: Quarter Final 2 · Board 3 · " + before
                || last == "Last card: Quarter Final 2 · Board 3 · " + after)
        << last.toStdString();

    // A refused job is no card.
    sendOnChannel("client-print-game", Json{{"name", "Semi-final"}});
    printService.answerJob(1, PrintOutcome{false, QStringLiteral("no such queue"), 0, QString()});
    EXPECT_EQ(item("lastCardLine")->property("text").toString(), last);
}

// The chosen printer is looked at as soon as it is chosen, not only once a
// card waits on it, and the card says what was found.
TEST_F(StatusBandView, ThePrinterIsWatchedFromTheMomentItIsChosen)
{
    listOnePrinter();
    ASSERT_EQ(printService.watchedPrinters.size(), 1u);
    EXPECT_EQ(printService.watchedPrinters[0].first, RollA);
    EXPECT_TRUE(printService.watchedPrinters[0].second);
    EXPECT_FALSE(shown("printerReadyLine"));
    EXPECT_FALSE(shown("printerProblemLine"));

    printService.reportCondition(RollA, QString());
    EXPECT_TRUE(shown("printerReadyLine"));
    printService.reportCondition(RollA, QStringLiteral("out of paper"));
    EXPECT_FALSE(shown("printerReadyLine"));
    ASSERT_TRUE(shown("printerProblemLine"));
    EXPECT_EQ(item("printerProblemLine")->property("text").toString(), "Not printing: out of paper");
    EXPECT_TRUE(printService.jobs.empty());

    // The watch is the session's: the screen going leaves it on, the
    // session's end stops it.
    engine.reset();
    EXPECT_TRUE(printService.watchedPrinters[0].second);
    desk().end();
    EXPECT_FALSE(printService.watchedPrinters[0].second);
}

// A card that waited for the printer comes out later: staff are told when.
TEST_F(StatusBandView, ACardThatWaitedSaysWhenItPrinted)
{
    struct Case
    {
        const char* what;
        QString waitsBecause; // in the service's answer
        QString problemWhileFollowed; // in the job's reports
        bool says;
    };
    const std::vector<Case> cases = {
        {"queued on a paused printer", QStringLiteral("the printer is paused"), QString(), true},
        {"paused after it was taken", QString(), QStringLiteral("the printer is paused"), true},
        {"printed straight away", QString(), QString(), false},
    };
    listOnePrinter();
    openLast();
    joinChannel();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        drainNotices();
        sendOnChannel("client-print-game", Json{{"name", "Quarter Final 2"}});
        ASSERT_EQ(printService.jobs.size(), i + 1);
        printService.answerJob(i, PrintOutcome{true, std::nullopt, int(10 + i), c.waitsBecause});
        if (!c.problemWhileFollowed.isEmpty())
            printService.reportJob(i, JobReport{JobState::Pending, QString(), c.problemWhileFollowed, false});
        drainNotices();
        printService.reportJob(i, JobReport{JobState::Completed, QString(), QString(), true});
        const QStringList after = drainNotices();
        EXPECT_EQ(after.filter("Quarter Final 2 printed after the printer resumed").size(), c.says ? 1 : 0)
            << after.join('\n').toStdString();
        if (c.says) {
            EXPECT_TRUE(after.filter("printed after").first().startsWith("green")) << after.join('\n').toStdString();
        }
    }
}
