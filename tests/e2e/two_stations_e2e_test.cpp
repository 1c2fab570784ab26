// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Two stations of one account, each a real station process with its own
// folders and its own cups-pdf queue, against soketi and a pusher-js member
// of the web app: every card comes out exactly once, beside its board. The
// bar's station is then killed (SIGKILL): the stage's station, the
// catch-all, takes its boards once it has not been heard for 75 s; started
// again, the bar's station takes them back. Nothing is printed twice.
#include "e2e_stack.h"
#include "history/history_database.h"
#include "history/print_history.h"
#include "peer_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

const QRegularExpression Started(QStringLiteral("^Print station \\S+ started; settings from "));
const QRegularExpression Joined(QStringLiteral("^Users: "));
const QRegularExpression Whispered(QStringLiteral("^whispered (\\d+)$"));
const QString BarQueue = QStringLiteral("RollBar");
// How long a station waits for another's word on a card it left to it.
constexpr int CardTakenWaitSeconds = 5;

QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    return p.waitForFinished(20000) ? QString::fromUtf8(p.readAllStandardOutput()).simplified() : QString();
}

// One station: its folders, its preferences seeded with the account's
// sign-in, its id, name, chosen printer and routes.
struct StationSetup
{
    QString home;
    QString id;
    QString name;
    QString printerUrl;
    QString boards;

    QString preferencesFile() const
    {
        return home + QStringLiteral("/data/Brindlecot/Brindlecot Printing Tool/preferences.json");
    }
};

class TwoStations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString error = stack.startAll();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(stack.cups().addPdfQueue(BarQueue, QStringLiteral("Printer at the bar")))
            << stack.cups().error().toStdString();
        const QJsonArray printers = listPrinters();
        for (const QJsonValue p : printers) {
            const QString url = p.toObject().value(QStringLiteral("url")).toString();
            if (url.endsWith(QStringLiteral("/") + E2eStack::Queue))
                stage.printerUrl = url;
            if (url.endsWith(QStringLiteral("/") + BarQueue))
                bar.printerUrl = url;
        }
        ASSERT_FALSE(stage.printerUrl.isEmpty() || bar.printerUrl.isEmpty())
            << QJsonDocument(printers).toJson().toStdString();
        // "a-…" < "b-…": the stage's station is the catch-all.
        stage = {dir.filePath(QStringLiteral("stage")), QStringLiteral("a-stage"), QStringLiteral("Stage laptop"),
                 stage.printerUrl, QStringLiteral("1-8")};
        bar = {dir.filePath(QStringLiteral("bar")), QStringLiteral("b-bar"), QStringLiteral("Bar laptop"),
               bar.printerUrl, QStringLiteral("9-16")};
        seed(stage);
        seed(bar);
    }

    QProcessEnvironment environment(const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("CUPS_SERVER"), stack.cups().address());
        // No keyring: the sign-in stays in the preferences file.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        return env;
    }

    QJsonArray listPrinters()
    {
        QProcess p;
        p.setProcessEnvironment(environment(dir.filePath(QStringLiteral("lister"))));
        p.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {QStringLiteral("printers")});
        p.waitForFinished(30000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }

    void seed(const StationSetup& s)
    {
        QDir().mkpath(QFileInfo(s.preferencesFile()).absolutePath());
        QDir().mkpath(s.home + QStringLiteral("/runtime"));
        QFile::setPermissions(s.home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QJsonObject prefs;
        const auto put = [&](const char* key, const QString& value) {
            prefs.insert(QStringLiteral("station.") + QLatin1String(key), value);
        };
        put("auth_token", E2eStack::account().token);
        put("user", QStringLiteral(R"({"id":7,"name":"Ada Lovelace","email":"scorer@brindlecot.test"})"));
        put("station_id", s.id);
        put("station_name", s.name);
        put("selected_printer_url", s.printerUrl);
        put("board_routes",
            QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("printer"), s.printerUrl},
                                                                   {QStringLiteral("boards"), s.boards}}})
                                  .toJson(QJsonDocument::Compact)));
        QFile file(s.preferencesFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(prefs).toJson(QJsonDocument::Compact));
    }

    void start(PeerProcess& station, const StationSetup& s)
    {
        ASSERT_TRUE(station.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {"--env", stack.envFile()},
                                  environment(s.home)))
            << station.error().toStdString();
        ASSERT_TRUE(station.waitForLine(Started).hasMatch()) << station.output().toStdString();
        ASSERT_TRUE(station.waitForLine(Joined, 30000).hasMatch()) << station.output().toStdString();
    }

    // `station` has heard `other` announce its boards.
    static void hears(PeerProcess& station, const StationSetup& other)
    {
        const QRegularExpression line(QStringLiteral("^Station %1 \\(%2\\): boards %3$")
                                          .arg(QRegularExpression::escape(other.name), other.id, other.boards));
        ASSERT_TRUE(station.waitForLine(line, 15000).hasMatch()) << station.output().toStdString();
    }

    void whisper(const QString& game, const QString& board)
    {
        member.write(QStringLiteral(R"(whisper {"name":"%1","board":"%2","legs_to_play":3,"player1":"Ann",)"
                                    R"("player2":"Bob"})")
                         .arg(game, board));
        ASSERT_TRUE(member.waitForLine(Whispered).hasMatch()) << member.output().toStdString();
    }

    // Any client event, from a tab of the account that is no station.
    void trigger(const QString& event, const QString& json)
    {
        member.write(QStringLiteral("trigger %1 %2").arg(event, json));
        const QRegularExpression said(QStringLiteral("^triggered ") + QRegularExpression::escape(event) + '$');
        ASSERT_TRUE(member.waitForLine(said).hasMatch()) << member.output().toStdString();
    }

    // The games each queue has printed, in order.
    QStringList printed(const QString& queue)
    {
        QStringList names;
        for (const QString& pdf : stack.cups().outputs(queue)) {
            const QString text = pdfText(pdf);
            for (const QString& game : games)
                if (text.contains(game))
                    names << game;
        }
        return names;
    }

    QList<PrintRecord> records(const StationSetup& s) const
    {
        HistoryDatabase db(PrintHistory::pathBeside(s.preferencesFile()));
        QList<PrintRecord> list;
        if (db.open())
            for (const PrintRecord& r : db.list(0))
                list.prepend(r);
        return list;
    }

    QTemporaryDir dir;
    E2eStack stack;
    StationSetup stage;
    StationSetup bar;
    NodePeer member;
    const QStringList games{"Stage one",   "Bar one",         "Unrouted",      "Bar while gone", "Bar back",
                            "Bar frozen",  "After a false leaving", "Phantom's",  "Bar while down", "Bar copied"};
};

// Both stations count a station gone after 20 s of silence instead of 75 s
// (announcing every 8 s), so that a kill is waited out in seconds.
class TwoStationsQuickSilence : public TwoStations
{
protected:
    static constexpr int GoneAfterSeconds = 20;
    TwoStationsQuickSilence() { stack.stationGoneAfterSeconds = GoneAfterSeconds; }
};

} // namespace

TEST_F(TwoStationsQuickSilence, EveryCardComesOutOnceBesideItsBoardThroughAKillAndARestart)
{
    PeerProcess stageStation;
    start(stageStation, stage);
    auto barStation = std::make_unique<PeerProcess>();
    start(*barStation, bar);
    // The newcomer is answered at once: each knows the other within seconds.
    hears(stageStation, bar);
    hears(*barStation, stage);
    // What the stage's station heard, from a shell beside it (the station
    // writes what it heard at most once a second).
    {
        QJsonObject listing;
        const auto heardOthers = [&] {
            QProcess routes;
            routes.setProcessEnvironment(environment(stage.home));
            routes.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {"routes", "--json"});
            if (!routes.waitForFinished(30000))
                return false;
            listing = QJsonDocument::fromJson(routes.readAllStandardOutput()).object();
            return !listing.value("others").toArray().isEmpty();
        };
        EXPECT_TRUE(QTest::qWaitFor(heardOthers, 10000));
        EXPECT_EQ(listing.value("station").toObject().value("name").toString(), stage.name);
        const QJsonArray others = listing.value("others").toArray();
        ASSERT_EQ(others.size(), 1) << QJsonDocument(listing).toJson().toStdString();
        EXPECT_EQ(others[0].toObject().value("name").toString(), bar.name);
        EXPECT_EQ(others[0].toObject().value("boards").toString(), bar.boards);
        EXPECT_TRUE(others[0].toObject().value("live").toBool());
    }
    ASSERT_EQ(stack.startMember(member), QString());

    whisper(QStringLiteral("Stage one"), QStringLiteral("Board 3"));
    whisper(QStringLiteral("Bar one"), QStringLiteral("Board 12"));
    whisper(QStringLiteral("Unrouted"), QStringLiteral("Garden"));
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 2)) << stageStation.output().toStdString();
    ASSERT_TRUE(stack.cups().waitForOutputs(BarQueue, 1)) << barStation->output().toStdString();
    // The bar's station recorded the two it left to the stage, by name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return records(bar).size() == 3; }, 10000));
    QStringList barStates;
    for (const PrintRecord& r : records(bar))
        barStates << r.gameName + QStringLiteral(": ") + r.stateWord();
    EXPECT_EQ(barStates.filter("For Stage laptop"),
              QStringList({"Stage one: For Stage laptop", "Unrouted: For Stage laptop"}));

    // Killed: no goodbye. Its boards stay its own until the silence limit
    // after its last announcement, which was at most 2/5 of it before the kill.
    QElapsedTimer sinceKill;
    sinceKill.start();
    ASSERT_EQ(::kill(pid_t(barStation->pid()), SIGKILL), 0);
    barStation->waitForExit();
    const QRegularExpression gone(
        QStringLiteral("^Station Bar laptop not heard for \\d+ s: its boards go to the catch-all$"));
    ASSERT_TRUE(stageStation.waitForLine(gone, (GoneAfterSeconds + 5) * 1000).hasMatch())
        << stageStation.output().toStdString();
    EXPECT_LE(sinceKill.elapsed(), (GoneAfterSeconds + 2) * 1000);
    // Not before the limit less one interval: the two did not stop hearing
    // each other early.
    EXPECT_GE(sinceKill.elapsed(), (GoneAfterSeconds * 3 / 5 - 1) * 1000);
    whisper(QStringLiteral("Bar while gone"), QStringLiteral("Board 13"));
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 3)) << stageStation.output().toStdString();

    // Started again on the same folders: its boards are its own again.
    barStation = std::make_unique<PeerProcess>();
    start(*barStation, bar);
    hears(stageStation, bar);
    hears(*barStation, stage);
    whisper(QStringLiteral("Bar back"), QStringLiteral("Board 14"));
    ASSERT_TRUE(stack.cups().waitForOutputs(BarQueue, 2)) << barStation->output().toStdString();

    // A moment for anything printed twice to show.
    QTest::qWait(3000);
    EXPECT_EQ(printed(E2eStack::Queue), QStringList({"Stage one", "Unrouted", "Bar while gone"}));
    EXPECT_EQ(printed(BarQueue), QStringList({"Bar one", "Bar back"}));
}

// The same two stations, and what a venue does to them short of a clean
// quit: the bar's station frozen (SIGSTOP) with its socket open, a tab of
// the account saying the bar's station leaves and announcing a station that
// claims every board and prints nothing, the bar's station killed and
// started again, and a copy of its disk started beside it. Each card comes
// out exactly once.
TEST_F(TwoStations, FrozenKilledImitatedOrCopiedEachCardComesOutOnce)
{
    PeerProcess stageStation;
    start(stageStation, stage);
    auto barStation = std::make_unique<PeerProcess>();
    start(*barStation, bar);
    hears(stageStation, bar);
    hears(*barStation, stage);
    ASSERT_EQ(stack.startMember(member), QString());
    // The bar's station says it takes its cards.
    whisper(QStringLiteral("Bar one"), QStringLiteral("Board 12"));
    ASSERT_TRUE(stack.cups().waitForOutputs(BarQueue, 1)) << barStation->output().toStdString();

    // Frozen past the stall bound, short of going silent: the stage's station
    // keeps the card as maybe not printed; woken, the bar's station prints
    // it once and says so.
    ASSERT_EQ(::kill(pid_t(barStation->pid()), SIGSTOP), 0);
    whisper(QStringLiteral("Bar frozen"), QStringLiteral("Board 13"));
    ASSERT_TRUE(stageStation.waitForLine(QRegularExpression(QStringLiteral("^Bar frozen may not have printed")), 15000)
                    .hasMatch())
        << stageStation.output().toStdString();
    QTest::qWait(3000);
    ASSERT_EQ(::kill(pid_t(barStation->pid()), SIGCONT), 0);
    ASSERT_TRUE(barStation->waitForLine(QRegularExpression(QStringLiteral("^This station stood still for \\d+ s")))
                    .hasMatch())
        << barStation->output().toStdString();
    ASSERT_TRUE(stack.cups().waitForOutputs(BarQueue, 2, 20000)) << barStation->output().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const PrintRecord& r : records(stage))
                if (r.gameName == QStringLiteral("Bar frozen"))
                    return r.stateWord() == QStringLiteral("For Bar laptop");
            return false;
        },
        10000))
        << stageStation.output().toStdString();

    // A false "leaving" in the bar's name: the bar's station says at once it
    // is there, and its card is its own.
    trigger(QStringLiteral("station-status"),
            QStringLiteral(R"({"id":"b-bar","name":"Bar laptop","boards":"9-16","reason":"leaving"})"));
    ASSERT_TRUE(barStation->waitForLine(QRegularExpression(QStringLiteral("^A message in this station's name said it "
                                                                          "leaves")))
                    .hasMatch())
        << barStation->output().toStdString();
    whisper(QStringLiteral("After a false leaving"), QStringLiteral("Board 14"));
    ASSERT_TRUE(stack.cups().waitForOutputs(BarQueue, 3, 20000)) << barStation->output().toStdString();

    // A phantom with the smallest id claims every board and never takes a
    // card: the card's own station prints it once the phantom stays silent.
    trigger(QStringLiteral("station-status"),
            QStringLiteral(R"({"id":"0-phantom","name":"Phantom","boards":"0-999999999","reason":"periodic"})"));
    whisper(QStringLiteral("Phantom's"), QStringLiteral("Board 4"));
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 1, 20000)) << stageStation.output().toStdString();

    // Killed: the card left to it meanwhile is printed by the stage's station
    // once the bar's, started again, does not say it has it.
    ASSERT_EQ(::kill(pid_t(barStation->pid()), SIGKILL), 0);
    barStation->waitForExit();
    whisper(QStringLiteral("Bar while down"), QStringLiteral("Board 15"));
    barStation = std::make_unique<PeerProcess>();
    start(*barStation, bar);
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 2, 30000)) << stageStation.output().toStdString();

    // A copy of the bar's disk: the later run takes a new id, both say so.
    StationSetup copy = bar;
    copy.home = dir.filePath(QStringLiteral("bar-copy"));
    seed(copy);
    PeerProcess copied;
    start(copied, copy);
    ASSERT_TRUE(copied.waitForLine(QRegularExpression(QStringLiteral("^This station's id b-bar is in use")), 15000)
                    .hasMatch())
        << copied.output().toStdString();
    ASSERT_TRUE(barStation->waitForLine(QRegularExpression(QStringLiteral("uses this station's id")), 15000).hasMatch())
        << barStation->output().toStdString();
    QTest::qWait(1500); // the copy's new id reaches the others
    whisper(QStringLiteral("Bar copied"), QStringLiteral("Board 16"));
    ASSERT_TRUE(stack.cups().waitForOutputs(BarQueue, 4, 20000)) << barStation->output().toStdString();

    // A moment for anything printed twice to show.
    QTest::qWait(CardTakenWaitSeconds * 1000 + 3000);
    EXPECT_EQ(printed(E2eStack::Queue), QStringList({"Phantom's", "Bar while down"}));
    EXPECT_EQ(printed(BarQueue), QStringList({"Bar one", "Bar frozen", "After a false leaving", "Bar copied"}));
}

// One station stopped (SIGSTOP) well past the stall bound with its socket
// open, while cards are whispered: woken, it prints each once, marked late,
// and its history names the time it could not receive.
TEST_F(TwoStations, AFrozenStationPrintsWhatCameMeanwhileOnceLateAndNamesTheGap)
{
    PeerProcess stageStation;
    start(stageStation, stage);
    ASSERT_EQ(stack.startMember(member), QString());
    const QDateTime stoppedAt = QDateTime::currentDateTimeUtc();
    ASSERT_EQ(::kill(pid_t(stageStation.pid()), SIGSTOP), 0);
    whisper(QStringLiteral("Stage one"), QStringLiteral("Board 3"));
    whisper(QStringLiteral("Unrouted"), QStringLiteral("Garden"));
    QTest::qWait(15'000);
    const QDateTime wokenAt = QDateTime::currentDateTimeUtc();
    QElapsedTimer sinceWoken;
    sinceWoken.start();
    ASSERT_EQ(::kill(pid_t(stageStation.pid()), SIGCONT), 0);
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 2, 30000)) << stageStation.output().toStdString();
    std::printf("[ figures ] frozen 15 s: both cards out %lld ms after waking\n",
                static_cast<long long>(sinceWoken.elapsed()));
    whisper(QStringLiteral("Bar back"), QStringLiteral("Board 4"));
    ASSERT_TRUE(stack.cups().waitForOutputs(E2eStack::Queue, 3, 20000)) << stageStation.output().toStdString();

    QProcess history;
    history.setProcessEnvironment(environment(stage.home));
    history.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), {"history", "--json"});
    ASSERT_TRUE(history.waitForFinished(30000));
    const QJsonArray entries = QJsonDocument::fromJson(history.readAllStandardOutput()).array();
    QStringList late;
    QStringList onTime;
    int gaps = 0;
    for (const QJsonValue v : entries) {
        const QJsonObject e = v.toObject();
        if (e.value("kind").toString() == QStringLiteral("gap")) {
            const QDateTime from = QDateTime::fromString(e.value("from").toString(), Qt::ISODateWithMs);
            const QDateTime to = QDateTime::fromString(e.value("to").toString(), Qt::ISODateWithMs);
            if (e.value("reason").toString() != QStringLiteral("loop stalled"))
                continue;
            ++gaps;
            // Covers the frozen time, give or take the one-second beat.
            EXPECT_LE(from, stoppedAt.addMSecs(1500)) << from.toString(Qt::ISODateWithMs).toStdString();
            EXPECT_GE(to, wokenAt.addMSecs(-1500)) << to.toString(Qt::ISODateWithMs).toStdString();
            continue;
        }
        EXPECT_EQ(e.value("kind").toString(), QStringLiteral("card"));
        (e.value("late").toBool() ? late : onTime) << e.value("game").toObject().value("name").toString();
    }
    EXPECT_EQ(gaps, 1) << QJsonDocument(entries).toJson().toStdString();
    late.sort();
    EXPECT_EQ(late, QStringList({"Stage one", "Unrouted"}));
    EXPECT_EQ(onTime, QStringList{"Bar back"});
    EXPECT_EQ(printed(E2eStack::Queue), QStringList({"Stage one", "Unrouted", "Bar back"}));
}
