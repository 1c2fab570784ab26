// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/history_database.h"
#include "history/history_gap.h"
#include "history/print_record.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

class HistoryWorker;

// The print history as the station uses it while it prints. What a kill
// must not lose is written before the call returns, on the caller's thread:
// a card's entry before anything else happens to the card, its job id the
// moment CUPS answers, its outcome, a gap. SQLite in WAL mode with
// synchronous=NORMAL keeps a committed write through a kill of the process
// (a power cut may cost the last few). Reads (the screen's list, a find)
// run on a thread of their own over a second connection, so a long list
// never holds up a card; their answers come back on the caller's event
// loop, never once `context` is gone. A failure to record is a diagnostic
// line, never a failed print.
class PrintHistory : public QObject
{
    Q_OBJECT
public:
    explicit PrintHistory(const QString& path, QObject* parent = nullptr);
    ~PrintHistory() override;

    // The history beside a preferences file.
    static QString pathBeside(const QString& preferencesFile);

    // An entry's id: 0 when the entry could not be written.
    using Ticket = quint64;
    Ticket recordRequest(const PrintRecord& record);
    void recordAnswer(Ticket ticket, int cupsJobId, PrintRecord::Outcome outcome, const QString& text,
                      const QString& remark = {});
    // Takes a just-filed entry away again: a refused request folded into
    // its burst's one entry.
    void remove(Ticket ticket);
    // A held request goes to the printer after all.
    void recordSent(Ticket ticket, const QString& printerName, const QString& printerUrl, const QString& route = {});
    void recordJobState(Ticket ticket, const QString& state, const QDateTime& at);
    // The ticket of an entry an earlier run recorded, to record its job's
    // later states.
    Ticket ticketFor(qint64 entryId) const { return entryId > 0 ? Ticket(entryId) : 0; }

    // A time in which the station could not receive print requests.
    void recordGap(const QDateTime& from, const QDateTime& to, const QString& reason);

    // What the last run left unfinished, for the start (StartupReview):
    // the newest entry's id when the start looked (the last run's entries
    // are the ones up to it), the entries CUPS may hold a job for, the job
    // found for one, and then the marking (HistoryDatabase::markAtStart).
    // Nothing (empty, 0, nullopt) when the history cannot be opened.
    qint64 lastId();
    QList<PrintRecord> unanswered();
    void recordFound(Ticket ticket, int cupsJobId, const QString& jobState);
    std::optional<HistoryDatabase::StartMarking> markAtStart(qint64 upTo);

    // `unavailable` is empty, or why the history could not be opened at
    // all (then there are no records, and none are being kept).
    void list(int limit, QObject* context, std::function<void(QList<PrintRecord> records, QString unavailable)> done);
    // The same with the gaps among them: those that ended at or after the
    // oldest card listed (all of them when every card was).
    void listWithGaps(int limit, QObject* context,
                      std::function<void(QList<PrintRecord> records, QList<HistoryGap> gaps, QString unavailable)> done);
    void find(qint64 id, QObject* context, std::function<void(std::optional<PrintRecord>)> done);

    // Waits until every read asked so far has been answered on the
    // history's thread (tests, exit); writes are done when they return.
    void flush();

Q_SIGNALS:
    // An entry was added or changed.
    void changed();

private:
    void post(std::function<void(HistoryWorker&)> job);
    bool writable();
    void announceChange();

    HistoryDatabase m_writer;
    bool m_tried = false; // the writer tried to open the file
    QString m_unavailable; // why the writer could not open the file
    int m_insertsSincePrune = 0;
    bool m_changeAnnounced = false;
    QThread m_thread;
    HistoryWorker* m_worker = nullptr;
};
