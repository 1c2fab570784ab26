// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/history_gap.h"
#include "history/print_record.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The print history's SQLite file, used from one thread at a time: opened
// (and made) on first use, in WAL mode, its schema numbered by
// `user_version`. A file that SQLite cannot read as this history is moved
// aside, with a diagnostic line saying where, and a new one started.
class HistoryDatabase
{
public:
    // 2: each entry's remark and sender; 3: the route that chose its printer;
    // 4: whether a card came late, and the gaps in receiving; 5: whether a
    // start has offered the entry already. An older file is upgraded in
    // place, in one transaction.
    static constexpr int SchemaVersion = 5;
    static constexpr int KeepDays = 30;
    static constexpr int KeepEntries = 5000;
    // A job CUPS took longer ago than this is not followed again at start:
    // whatever became of it, the tournament has moved on.
    static constexpr int FollowAgainHours = 24;

    // What a start finds that the last run left unfinished, each list in
    // the order the requests arrived.
    struct StartMarking
    {
        // Never reached the print service (the station was killed, the power
        // went): marked Interrupted by this start.
        QList<PrintRecord> interrupted;
        // Left to another station that never said it took it, from the
        // last run: offered once, like the interrupted ones; they stay
        // Unconfirmed.
        QList<PrintRecord> unconfirmed;
        // Held for a person who never answered: still Held, and never
        // printed without someone's yes.
        QList<PrintRecord> notApproved;
        // Taken by the print service, with no final state recorded, and
        // younger than FollowAgainHours: to be followed again by job id.
        QList<PrintRecord> followAgain;
    };

    explicit HistoryDatabase(QString path);
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // The one connection that writes checks the file, upgrades it or moves
    // it aside; a reader beside it (another thread) only reads what the
    // writer has made, and never moves the file.
    enum class Role { Writer, Reader };
    // False only when no database could be opened at all (see error()).
    bool open(Role role = Role::Writer);
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    // Where a damaged file was moved this run; empty when none was.
    QString movedAside() const { return m_movedAside; }

    // The new entry's id, or 0 when it could not be written.
    qint64 insert(const PrintRecord& record);
    bool recordAnswer(qint64 id, int cupsJobId, PrintRecord::Outcome outcome, const QString& answer,
                      const QString& remark = {});
    // A held request was let through to `printerName`: pending again.
    bool recordSent(qint64 id, const QString& printerName, const QString& printerUrl, const QString& route = {});
    bool recordJobState(qint64 id, const QString& state, const QDateTime& at);
    // Newest first; at most `limit` entries (all when limit <= 0).
    QList<PrintRecord> list(int limit) const;
    std::optional<PrintRecord> find(qint64 id) const;
    // Drops what is older than KeepDays before `now`, then all but the
    // newest KeepEntries; never an entry that still waits (pending, held),
    // nor one of today's (the local day of `now`), and an interrupted or
    // unconfirmed one only by its age: a flood must not erase what a
    // person still has to answer or look at.
    bool prune(const QDateTime& now);
    // Takes entry `id` away (a refused request folded into its burst's entry).
    bool remove(qint64 id);
    // Once per start of the station: marks every entry up to `upTo` (0:
    // all) still waiting for the service's answer as Interrupted and lists
    // it, lists the held ones (still Held) and the unconfirmed ones no start
    // offered yet, with the entries to follow again. Entries already
    // Interrupted by an earlier start are not listed again.
    std::optional<StartMarking> markAtStart(const QDateTime& now, qint64 upTo = 0);
    // The newest entry's id (0: none), so that a start can tell the last
    // run's entries from its own.
    qint64 lastId() const;
    // The entries with no job id that CUPS may have taken all the same: still
    // waiting for an answer or held, or interrupted within FollowAgainHours.
    QList<PrintRecord> unanswered(const QDateTime& now) const;
    // CUPS holds the entry's job after all (found by its name): the job id,
    // the outcome Printed, and the job's state.
    bool recordFound(qint64 id, int cupsJobId, const QString& jobState, const QDateTime& at);

    // A time the station was not receiving; its id, or 0 when it could not
    // be written.
    qint64 insertGap(const HistoryGap& gap);
    // The gaps that ended at or after `since` (all when invalid), latest first.
    QList<HistoryGap> gaps(const QDateTime& since = {}) const;

private:
    bool openFile();
    bool openForReading();
    bool moveAside(const QString& why);
    bool upgradeFrom(int version);
    bool exec(const QString& sql);
    // One statement with its values bound in order, so that no text a
    // request carries is ever read as SQL; false with error() on failure.
    bool exec(const QString& sql, const QVariantList& values);

    QString m_path;
    QString m_connection;
    QString m_error;
    QString m_movedAside;
    bool m_open = false;
};
