// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home_page_view.h"

namespace {

class HistoryView : public HomePageView
{
protected:
    void SetUp() override
    {
        HomePageView::SetUp();
        listOnePrinter();
        openLast();
        joinChannel();
    }
    // Sends `game` on the channel and has the service take it.
    void printed(const Json& game)
    {
        const size_t job = printService.jobs.size();
        sendOnChannel("client-print-game", game);
        ASSERT_EQ(printService.jobs.size(), job + 1);
        printService.answerJob(job, PrintOutcome{true, std::nullopt, int(job + 1), QString()});
    }
    HistoryState* openHistory(int entries)
    {
        click("showHistory");
        HistoryState* state = pageState->history();
        EXPECT_TRUE(QTest::qWaitFor([&] { return state->entries()->count() == entries && !state->isLoading(); }, 5000));
        return state;
    }
    QString textOf(QQuickItem* row, const char* name)
    {
        QQuickItem* label = row ? itemIn(row, name) : nullptr;
        return label && label->isVisible() ? label->property("text").toString() : QString("(not shown)");
    }
    // The games the list shows, top first.
    QStringList listed(HistoryState* state)
    {
        QStringList names;
        for (int i = 0; i < state->entries()->count(); ++i)
            names << state->entries()->index(i).data(HistoryListModel::GameNameRole).toString();
        return names;
    }
};

const Json QuarterFinal{
    {"name", "Quarter Final 2"}, {"board", "3"}, {"player1", "Ada Lovelace"}, {"player2", "Grace Hopper"}};
// The web app sends the board as "Board 4" as often as "4"; long names.
const Json SemiFinal{{"name", "Semi-final"},
                     {"board", "Board 4"},
                     {"player1", "Alan Mathison Turing of Wilmslow"},
                     {"player2", "Edsger Wybe Dijkstra of Nuenen"}};
const Json Final{{"name", "Final"}};

} // namespace

// Each row says who played on which board, and when; the search finds a game
// by its name, a player or its board.
TEST_F(HistoryView, RowsTellGamesApartAndTheSearchFindsThem)
{
    printed(QuarterFinal);
    printed(SemiFinal);
    printed(Final);
    HistoryState* state = openHistory(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("historyEntry2") != nullptr; }, 3000));

    QQuickItem* oldest = item("historyEntry2");
    EXPECT_EQ(textOf(oldest, "players"), "Ada Lovelace v Grace Hopper");
    EXPECT_EQ(textOf(oldest, "board"), "Board 3");
    // However long the names, the board is on a line of its own, whole.
    QQuickItem* semiFinal = item("historyEntry1");
    EXPECT_EQ(textOf(semiFinal, "board"), "Board 4");
    QQuickItem* board = itemIn(semiFinal, "board");
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->property("truncated").toBool());
    EXPECT_LE(board->implicitWidth(), board->width());
    // Today's rows give the time alone.
    EXPECT_TRUE(textOf(oldest, "details").contains(QRegularExpression("^\\d\\d:\\d\\d  ·  Roll A$")))
        << textOf(oldest, "details").toStdString();
    EXPECT_EQ(textOf(item("historyEntry0"), "players"), "(not shown)");
    EXPECT_EQ(textOf(item("historyEntry0"), "board"), "(not shown)");
    screenshot(QStringLiteral("history"));

    QQuickItem* search = item("historySearch");
    ASSERT_TRUE(search);
    struct Search
    {
        const char* typed;
        QStringList shows;
    };
    const std::vector<Search> searches = {
        {"turing", {"Semi-final"}},
        {"GRACE", {"Quarter Final 2"}},
        {"board 3", {"Quarter Final 2"}},
        {"final", {"Final", "Semi-final", "Quarter Final 2"}},
        {"4", {"Semi-final"}},
        {"nobody", {}},
        {"", {"Final", "Semi-final", "Quarter Final 2"}},
    };
    const qreal fieldAt = search->mapToScene(QPointF(0, 0)).y();
    for (const Search& s : searches) {
        SCOPED_TRACE(s.typed);
        QMetaObject::invokeMethod(search, "selectAll");
        QTest::keyClick(window, Qt::Key_Backspace);
        WindowDriver::type(window, search, QString::fromUtf8(s.typed));
        EXPECT_EQ(listed(state), s.shows);
        // What was typed stays as typed; a search that finds nothing says
        // so below the field, which does not move.
        EXPECT_EQ(search->property("text").toString(), QString::fromUtf8(s.typed));
        EXPECT_FALSE(shown("historyEmpty"));
        EXPECT_EQ(shown("historyFiltered"), *s.typed != 0);
        if (s.shows.isEmpty())
            EXPECT_EQ(item("historyFiltered")->property("text").toString(),
                      QStringLiteral("Filtered: no print request matches \u201c%1\u201d.").arg(s.typed));
        QSignalSpy frame(window, &QQuickWindow::frameSwapped);
        window->update();
        frame.wait(2000);
        EXPECT_EQ(search->mapToScene(QPointF(0, 0)).y(), fieldAt);
    }
}

// While the pointer is over the list, a new entry waits behind the "1 new"
// chip and the rows stay where they are; the rows shown still change state.
TEST_F(HistoryView, RowsHoldStillUnderThePointer)
{
    printed(QuarterFinal);
    HistoryState* state = openHistory(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("historyEntry0") != nullptr; }, 3000));
    QQuickItem* row = item("historyEntry0");
    QTest::mouseMove(window, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->holdingStill(); }, 2000));

    printed(SemiFinal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->waitingText() == "1 new"; }, 5000));
    EXPECT_EQ(listed(state), QStringList{"Quarter Final 2"});
    ASSERT_TRUE(shown("waitingChip"));
    EXPECT_EQ(item("waitingChip")->property("text").toString(), "1 new");

    printService.reportJob(0, JobReport{JobState::Completed, QString(), QString(), true});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state->entries()->index(0).data(HistoryListModel::StateRole).toString() == "Printed"; }, 5000));
    EXPECT_EQ(listed(state), QStringList{"Quarter Final 2"});
    screenshot(QStringLiteral("history-new-entry-waiting"));

    click("waitingChip");
    EXPECT_EQ(listed(state), (QStringList{"Semi-final", "Quarter Final 2"}));
    EXPECT_FALSE(shown("waitingChip"));

    // Once the pointer has left, new entries come in at once.
    QTest::mouseMove(window, item("closeHistory")->mapToScene(QPointF(1, 1)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->holdingStill(); }, 2000));
    printed(Final);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->entries()->count() == 3; }, 5000));
    EXPECT_EQ(state->waitingText(), "");
}

// A time the station was not receiving shows as one line between the cards
// it came between, with no buttons.
TEST_F(HistoryView, AGapShowsAsOneLineBetweenTheCards)
{
    printed(QuarterFinal);
    const QDateTime from = QDateTime::currentDateTimeUtc();
    const QDateTime to = from.addSecs(150);
    history.recordGap(from, to, QStringLiteral("computer asleep"));
    QTest::qWait(10); // the next card arrives after the gap began
    const size_t job = printService.jobs.size();
    sendOnChannel("client-print-game", SemiFinal);
    ASSERT_EQ(printService.jobs.size(), job + 1);
    printService.answerJob(job, PrintOutcome{true, std::nullopt, int(job + 1), QString()});

    openHistory(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("historyEntry2") != nullptr; }, 3000));
    QQuickItem* gap = item("historyEntry1");
    const QString expected = QStringLiteral("Not receiving %1\u2013%2: computer asleep")
                                 .arg(from.toLocalTime().toString(QStringLiteral("HH:mm:ss")),
                                      to.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    EXPECT_EQ(textOf(gap, "gapText"), expected);
    EXPECT_EQ(textOf(gap, "details"), "(not shown)");
    EXPECT_FALSE(itemIn(gap, "reprint")->isVisible());
    EXPECT_EQ(textOf(item("historyEntry0"), "gapText"), "(not shown)");
    EXPECT_TRUE(itemIn(item("historyEntry0"), "reprint")->isVisible());
    screenshot(QStringLiteral("history-gap"));
}
