// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/history_database.h"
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

// The print history as the station uses it while it prints: every call
// returns at once and the database is written on a thread of its own, in
// the order of the calls, so recording never holds up a card; a failure to
// record is a diagnostic line, never a failed print. Answers come back on
// the caller's event loop, never once `context` is gone.
class PrintHistory : public QObject
{
    Q_OBJECT
public:
    explicit PrintHistory(const QString& path, QObject* parent = nullptr);
    ~PrintHistory() override;

    // The history beside a preferences file.
    static QString pathBeside(const QString& preferencesFile);

    // Stands for an entry before the database has given it an id.
    using Ticket = quint64;
    Ticket recordRequest(const PrintRecord& record);
    void recordAnswer(Ticket ticket, int cupsJobId, PrintRecord::Outcome outcome, const QString& text,
                      const QString& remark = {});
    // A held request goes to the printer after all.
    void recordSent(Ticket ticket, const QString& printerName, const QString& printerUrl, const QString& route = {});
    void recordJobState(Ticket ticket, const QString& state, const QDateTime& at);
    // A ticket for an entry an earlier run recorded, to record its job's
    // later states.
    Ticket ticketFor(qint64 entryId);

    // What the last run left unfinished (HistoryDatabase::markAtStart);
    // asked once per start, before the first request is recorded, so that
    // none of this run's is taken for one. `done` hears nothing when the
    // history cannot be opened.
    void markAtStart(QObject* context, std::function<void(HistoryDatabase::StartMarking)> done);

    // `unavailable` is empty, or why the history could not be opened at
    // all (then there are no records, and none are being kept).
    void list(int limit, QObject* context, std::function<void(QList<PrintRecord> records, QString unavailable)> done);
    void find(qint64 id, QObject* context, std::function<void(std::optional<PrintRecord>)> done);

    // Waits until everything asked so far has been written (tests, exit).
    void flush();

Q_SIGNALS:
    // An entry was added or changed.
    void changed();

private:
    void post(std::function<void(HistoryWorker&)> job);

    QThread m_thread;
    HistoryWorker* m_worker = nullptr;
    Ticket m_nextTicket = 1;
};
