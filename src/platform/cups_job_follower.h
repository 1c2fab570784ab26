// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/cups_connection.h"
#include "platform/print_service.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <vector>

// Follows jobs that CUPS has accepted, and the printers they went to, by
// asking the scheduler again every so often on a worker of its own: one
// Get-Jobs (the active ones) and one Get-Printer-Attributes per printer,
// and Get-Job-Attributes only for a job that has left the active list. A job is followed until it
// ends or for a bounded time; a printer for as long as a job on it is
// followed or it has a problem, so that a problem that lasts is seen to clear.
class CupsJobFollower final : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        int pollMs = 500; // between two looks at the scheduler
        int followMs = 10 * 60 * 1000; // a job still waiting after this is left to CUPS
        int watchMs = 3000; // between two looks at a watched printer with nothing to follow
    };

    CupsJobFollower(const CupsConnection& connection, Limits limits, QObject* parent = nullptr);
    ~CupsJobFollower() override;

    // `problem`: what the printer reported when it took the job (empty: fine).
    // `forMs`: how long to follow it; below 0, the limits' `followMs`.
    void follow(const QString& printerUrl, int jobId, const QString& problem, QObject* context,
                PrintService::JobCallback followed, qint64 forMs = -1);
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
    };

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

    void setProblem(const QString& printerUrl, const QString& problem);
    bool isWatched(const QString& printerUrl) const;
    void look();
    void apply(const Look& found);
    void scheduleLook();

    CupsConnection m_connection;
    Limits m_limits;
    QTimer m_timer;
    QThreadPool m_worker;
    bool m_looking = false;
    std::vector<Followed> m_jobs;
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
