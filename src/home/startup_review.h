// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/print_record.h"
#include "platform/print_service.h"

#include <QList>
#include <QObject>

#include <utility>

class PrintHistory;

// What the station finds in its print history when it starts, left by a run
// that ended without a clean end (killed, a power cut). Each entry that
// never had CUPS's answer is looked up in CUPS by its job's name ("Card
// <id>"): one CUPS holds whole and has not canceled or aborted is recorded
// with its job and followed like any sent card; the others never printed
// and are offered to be printed again (once: an entry an earlier start
// marked stays as it is) until the user prints or dismisses them. Jobs CUPS took that nobody saw
// end are followed again by their job id until they do. One per run; it
// outlives the home screens, so an offer dismissed on one screen is not made
// again on the next.
class StartupReview : public QObject
{
    Q_OBJECT
public:
    StartupReview(PrintHistory& history, PrintService& service, QObject* parent = nullptr);

    // Once per run, before this run records anything (a later call does
    // nothing): this run's own requests must not be taken for unfinished
    // ones. The entries are read at once; the offer follows CUPS's answer.
    void run();

    // The interrupted entries offered for printing, in the order they
    // arrived; empty before the history has answered, and once taken or
    // dismissed.
    const QList<PrintRecord>& offered() const { return m_offered; }
    // The offer is taken to be printed: it is not made again this run.
    QList<PrintRecord> takeOffered();
    // The entries stay Interrupted in the history; nothing prints.
    void dismissOffer();

    // The requests the last run held for a person who never answered: never
    // part of the offer above (printing them needs someone's yes), taken
    // once by the first home screen, which asks again.
    QList<PrintRecord> takeNotApproved() { return std::exchange(m_notApproved, {}); }

Q_SIGNALS:
    void offeredChanged();
    void notApprovedFound();
    // The history has answered; `followed` jobs are being followed again.
    void reviewed(int interrupted, int followed);

private:
    void recordFoundJobs(const QList<PrintRecord>& unanswered, const JobListing& cups);
    void finish();
    void followAgain(const PrintRecord& record);

    PrintHistory& m_history;
    PrintService& m_service;
    QList<PrintRecord> m_offered;
    QList<PrintRecord> m_notApproved;
    qint64 m_lastRunsLastId = 0; // the last run's entries are those up to it
    bool m_ran = false;
};
