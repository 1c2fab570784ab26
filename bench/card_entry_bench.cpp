// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// What the ledger's writes cost a card on the thread that sends it, now
// that they are on disk when the call returns: the entry's insert before
// the job, and the job id with the outcome when CUPS answers, on a real
// SQLite file (WAL, synchronous=NORMAL) in a history already holding the
// 5,000 entries it keeps. Prints the spread of each and of the two
// together per card, and of what the loop does after them (the change
// signal, the pruning every hundredth entry), in milliseconds.
//
//     build/bench/card_entry_bench [CARDS] [FOLDER]
//
// FOLDER: where the history file goes (default: a temporary folder), to
// measure the disk the station will really use.
#include "history/print_history.h"
#include "sample_spread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

PrintRecord card(int i)
{
    PrintRecord r;
    r.arrivedAt = QDateTime::currentDateTimeUtc();
    r.game = QStringLiteral(R"({"name":"Game %1","legs_to_play":5,"tournament_name":"Brindlecot Open",)"
                            R"("event_name":"Pairs","board":"Board 3","player1":"A & B","player2":"C & D"})")
                 .arg(i);
    r.gameName = QStringLiteral("Game %1").arg(i);
    r.printerName = QStringLiteral("Roll A");
    r.printerUrl = QStringLiteral("ipp://localhost/printers/roll-a");
    r.senderId = QStringLiteral("7");
    r.senderName = QStringLiteral("Scorer tablet");
    return r;
}

void print(const char* what, const Spread& s)
{
    std::printf("%-28s n=%zu  p50 %.3f  p90 %.3f  p99 %.3f  max %.3f  mean %.3f ms\n", what, s.count, s.median, s.p90,
                s.p99, s.max, s.mean);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    const QString path = folder + QStringLiteral("/print-history.sqlite");

    {
        // A history as full as it is kept.
        PrintHistory filling(path);
        for (int i = 0; i < 5000; ++i)
            filling.recordAnswer(filling.recordRequest(card(i)), 1000 + i, PrintRecord::Outcome::Printed,
                                 QStringLiteral("Document printed successfully to Roll A!"));
    }

    // Opened and checked on first use, as the station's start does.
    QElapsedTimer opening;
    opening.start();
    PrintHistory history(path);
    history.lastId();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;

    std::vector<double> inserts, answers, perCard, upkeep;
    QElapsedTimer clock;
    for (int i = 0; i < cards; ++i) {
        clock.start();
        const PrintHistory::Ticket ticket = history.recordRequest(card(i));
        const double inserted = double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        history.recordAnswer(ticket, 20000 + i, PrintRecord::Outcome::Printed,
                             QStringLiteral("Document printed successfully to Roll A!"));
        const double answered = double(clock.nsecsElapsed()) / 1e6;
        if (!ticket) {
            std::fprintf(stderr, "card %d could not be recorded\n", i);
            return 1;
        }
        inserts.push_back(inserted);
        answers.push_back(answered);
        perCard.push_back(inserted + answered);
        // What waits for the loop (the change signal, the pruning every
        // hundredth entry) runs after the card's calls, as on the station.
        clock.start();
        QCoreApplication::processEvents();
        upkeep.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("history %s, %d cards after 5,000 kept; opening it took %.3f ms\n", qPrintable(path), cards, openMs);
    print("entry insert", Spread::of(inserts));
    print("job id + outcome", Spread::of(answers));
    print("both, per card", Spread::of(perCard));
    print("loop upkeep after it", Spread::of(upkeep));
    return 0;
}
