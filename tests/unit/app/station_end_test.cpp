// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/station.h"
#include "history/history_database.h"
#include "home/home_state_factory.h"
#include "desk/card_desk.h"
#include "desk/card_dispatch.h"
#include "recording_print_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The station's clean end (a quit, SIGTERM, SIGINT, SIGHUP) over the
// recording print service: a job CUPS answered keeps its answer, the
// requests still waiting for their turn are recorded Interrupted (and so is
// one that comes while it ends), and all of it is in the file the moment
// endCleanly returns, before the history's thread could catch up by itself.
TEST(StationEnd, WaitingRequestsAreRecordedInterruptedAndTheHistoryIsWrittenOut)
{
    QTemporaryDir dir;
    auto owned = std::make_unique<RecordingPrintService>();
    RecordingPrintService& service = *owned;
    Station::Overrides overrides;
    overrides.printService = std::move(owned);
    const QString preferences = dir.filePath(QStringLiteral("data/preferences.json"));
    Station station({dir.filePath(QStringLiteral("none.env")), preferences, QString()}, std::move(overrides));

    QObject page;
    User user;
    user.id = 7;
    user.name = QStringLiteral("Ada");
    HomeState* home = station.homeStates().createHomeState(user, &page);
    CardDispatch& printers = home->desk().dispatch();
    // The session lists the printers as it opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.listings.empty(); }));
    service.answerListing(0, std::vector<Json>{Json{{"url", "ipp://localhost/printers/roll-a"}, {"name", "Roll A"}}});
    ASSERT_TRUE(printers.hasSelectedPrinter());

    for (int i = 1; i <= 3; ++i) {
        Game game = Game::sample();
        game.name = QStringLiteral("Game %1").arg(i);
        printers.print(CardRequest{game});
    }
    service.answerJob(0, PrintOutcome{true, std::nullopt, 31, QString()});

    station.endCleanly();
    printers.printSample(); // a whisper handled while the station ends

    HistoryDatabase written(PrintHistory::pathBeside(preferences));
    ASSERT_TRUE(written.open());
    // Oldest first; the late one may or may not be written yet: it is
    // looked at below.
    QList<PrintRecord> records;
    for (const PrintRecord& r : written.list(0))
        if (r.source == PrintRecord::Source::Whisper)
            records.prepend(r);
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].stateWord(), "Sent");
    EXPECT_EQ(records[0].cupsJobId, 31);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].gameName, QStringLiteral("Game %1").arg(i + 1));
        EXPECT_EQ(records[i].outcome, PrintRecord::Outcome::Interrupted);
        EXPECT_EQ(records[i].outcomeText, PrintRecord::interruptedText());
        EXPECT_EQ(records[i].cupsJobId, 0);
    }
    ASSERT_EQ(service.jobs.size(), 4u);
    EXPECT_TRUE(service.interrupted);
    station.history()->flush();
    const QList<PrintRecord> late = written.list(1);
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late[0].source, PrintRecord::Source::Sample);
    EXPECT_EQ(late[0].stateWord(), "Interrupted");
}

} // namespace
