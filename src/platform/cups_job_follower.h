// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/cups_connection.h"
#include "platform/cups_queue_cache.h"
#include "platform/print_service.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Follows jobs that CUPS has accepted, and the printers they went to, on a
// worker of its own that keeps its connection to the scheduler.
//
// The scheduler tells: one subscription to every printer's and job's
// changes (Create-Printer-Subscriptions, pulled with Get-Notifications), so
// while nothing changes the follower sends one small request per
// `notifyMs` and nothing per printer or per job. A printer event is read
// again with one CUPS-Get-Printers (its event can carry reasons the
// scheduler is about to clear), a job's state is taken from its event; a
// job newly followed is looked at once, as it may have ended before it was
// followed. The subscription is renewed before its lease ends and cancelled
// with the follower.
//
// A scheduler that refuses subscriptions is asked instead, as before: one
// Get-Jobs (the active ones) and one Get-Printer-Attributes per printer
// every `pollMs`, Get-Job-Attributes only for a job that has left the
// active list, and a watched printer with nothing to follow every `watchMs`.
//
// A job is followed until it ends or for a bounded time; a printer for as
// long as a job on it is followed, it is watched, or it has a problem.
class CupsJobFollower final : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        int pollMs = 500; // between two looks at the scheduler
        int followMs = 10 * 60 * 1000; // a job still waiting after this is left to CUPS
        int watchMs = 3000; // between two looks at a watched printer with nothing to follow
        // Between two asks for the events since the last. CUPS suggests a
        // minute (notify-get-interval) and answers at once even when asked
        // to wait for an event (notify-wait): the station keeps its own pace,
        // so that a change shows within a second.
        int notifyMs = 800;
        // The same while only healthy printers are watched and no job is
        // followed. These asks stay on the follower's own thread while they
        // find nothing: the window's thread wakes only for news. A printer
        // that stops shows within a second; each ask costs the idle station
        // about 0.7–0.9 ms of CPU on that thread (in 3 minutes with one
        // printer: 117 ms every 2 s, 209 ms at this pace). Once a printer has
        // a problem, or a card's job is followed, the pace is `notifyMs`.
        int restingNotifyMs = 900;
        int leaseSeconds = 900; // the subscription's lease, renewed at two thirds
        // Off: the scheduler is asked about each followed job and watched
        // printer every `pollMs` / `watchMs`, as when it refuses to tell.
        bool subscribe = true;
    };

    CupsJobFollower(const CupsConnection& connection, Limits limits, std::shared_ptr<CupsQueueCache> queues,
                    QObject* parent = nullptr);
    ~CupsJobFollower() override;

    // `problem`: what the printer reported when it took the job (empty: fine).
    // `forMs`: how long to follow it; below 0, the limits' `followMs`.
    // `justTaken`: the scheduler took the job a moment ago, so while the
    // follower is subscribed every change of it is among the events and it
    // needs no look of its own (a job followed again after a restart does).
    void follow(const QString& printerUrl, int jobId, const QString& problem, QObject* context,
                PrintService::JobCallback followed, qint64 forMs = -1, bool justTaken = false);
    void watchPrinters(QObject* context, PrintService::ConditionCallback changed);
    void watchPrinter(const QString& printerUrl, QObject* context);

    // What one look at the scheduler found; absent entries could not be read.
    struct Look
    {
        QHash<int, std::pair<int, QStringList>> jobs; // job id: state, reasons
        QSet<int> unknownJobs; // the scheduler said it has no such job
        QHash<QString, std::pair<int, QStringList>> printers; // url: state, reasons
        // Printers that could not be looked at: the scheduler is not there,
        // or has no such queue any more. url: why, in a scorer's words.
        QHash<QString, QString> unreachable;

        // The subscription, as the exchange left it.
        int subscriptionId = 0; // 0: none
        int nextSequence = 1;
        bool renewed = false;
        QString refusal; // the scheduler will not tell: why
        bool failed = false; // the scheduler could not be asked
        // The scheduler dropped events before they were read (it keeps only
        // so many): a job's end may be among them.
        bool eventsLost = false;
    };

    // How the follower learns of changes.
    enum class Mode { Untried, Subscribed, Polling };
    Mode mode() const { return m_mode; }

private:
    struct Followed
    {
        QString printerUrl;
        int jobId;
        QDeadlineTimer deadline;
        std::optional<JobReport> last;
        QPointer<QObject> context;
        PrintService::JobCallback followed;
    };

    // Cuts short the worker's rest between two quiet asks: something came
    // to follow, or the follower ends.
    class RestBell
    {
    public:
        void reset();
        void ring();
        // True when rung before `ms` passed.
        bool waitFor(int ms);

    private:
        std::mutex m_mutex;
        std::condition_variable m_rung;
        bool m_ringing = false;
    };

    void setProblem(const QString& printerUrl, const QString& problem);
    bool isWatched(const QString& printerUrl) const;
    bool restsOnWorker() const;
    bool hasPrinterProblem() const;
    bool isWatchingAny() const; // a watched printer whose watcher still lives
    void look();
    void apply(const Look& found);
    void scheduleLook();
    bool isRelevant(const QString& printerUrl) const;

    CupsConnection m_connection;
    std::shared_ptr<CupsQueueCache> m_queues;
    Mode m_mode = Mode::Polling;
    int m_subscriptionId = 0;
    int m_nextSequence = 1;
    qint64 m_renewAt = 0; // on m_clock
    // Looked at once on the next exchange: jobs and printers followed since
    // the last, or everything after events were lost.
    QSet<int> m_newJobs;
    QSet<QString> m_newPrinters;
    bool m_lookAtAll = false;
    Limits m_limits;
    QTimer m_timer;
    QThreadPool m_worker;
    std::shared_ptr<RestBell> m_bell = std::make_shared<RestBell>();
    bool m_looking = false;
    std::vector<Followed> m_jobs;
    // Job events pulled before the job was followed (the pull can overtake
    // the answer to the job's own Print-Job): a job that ended that fast is
    // still reported. The newest few only; most are other programs' jobs.
    QHash<int, std::pair<int, QStringList>> m_unclaimed;
    std::vector<int> m_unclaimedOrder;
    QHash<QString, QString> m_problems; // printer url: problem, for printers looked at
    std::vector<std::pair<QPointer<QObject>, PrintService::ConditionCallback>> m_watchers;
    std::vector<std::pair<QString, QPointer<QObject>>> m_watched; // printer url, for as long as the object lives
    // When each watched printer was last looked at (`m_clock`): one with
    // nothing to follow is asked about every `watchMs`, also while jobs on
    // other printers are polled every `pollMs`; a venue's eight watched
    // printers must not put eight more requests before every card's job.
    QHash<QString, qint64> m_watchLookedAt;
    QElapsedTimer m_clock;
};
