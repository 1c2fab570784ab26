// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/cups_connection.h"
#include "platform/cups_job_follower.h"
#include "platform/cups_queue_cache.h"
#include "platform/print_service.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The print service on CUPS. libcups blocks, so every listing and every job
// runs on a worker thread of this object's own pool, each worker over a
// connection of its own that it keeps; answers come back on this object's
// thread. A card is one Print-Job to a queue looked up in the kept list of
// queues (see CupsQueueCache).
// Jobs wait in one line per printer and go to CUPS one after the other, in
// the order they came in: cards must come out in the order they were asked for.
class CupsPrintService final : public QObject, public PrintService
{
    Q_OBJECT
public:
    // `server`: "host:port", "host" or a local socket path. Empty: the one
    // libcups would choose (CUPS_SERVER, client.conf, the local scheduler).
    // `follow`: how often and how long taken jobs are followed.
    explicit CupsPrintService(const QString& server = {}, CupsJobFollower::Limits follow = {},
                              QObject* parent = nullptr);
    // Waits for the calls under way: a job handed to CUPS is never cut off.
    ~CupsPrintService() override;

    void listPrinters(QObject* context, ListCallback done) override;
    void printPdf(const PrintJobRequest& job, DocumentProvider document, QObject* context, PrintCallback done,
                  JobCallback followed) override;
    void watchPrinters(QObject* context, ConditionCallback changed) override;
    void watchPrinter(const QString& printerUrl, QObject* context) override;
    void followJob(const QString& printerUrl, int jobId, qint64 forMs, QObject* context, JobCallback followed) override;
    int interruptWaiting() override;
    void listJobs(QObject* context, JobListCallback done) override;
    void cancelJob(const QString& printerUrl, int jobId) override;

    // "host:port" or the socket path this service talks to.
    QString server() const;

private:
    CupsConnection connection() const;
    template <typename Result>
    void deliver(QObject* context, std::function<void(Result)> done, std::function<Result()> work);
    template <typename Result> void post(QPointer<QObject> guard, std::function<void(Result)> done, Result result);
    // A job in a printer's line: `send` hands it to CUPS on a worker,
    // `interrupt` answers it on the spot when it will never be sent.
    struct Task
    {
        std::function<void()> send;
        std::function<void()> interrupt;
    };
    void enqueue(const QString& printerUrl, Task task);
    void runLine(const QString& printerUrl);

    struct Line
    {
        std::deque<Task> waiting;
        bool running = false;
    };
    std::mutex m_linesMutex;
    QHash<QString, Line> m_lines; // by printer URL
    bool m_interrupted = false; // guarded by m_linesMutex

    QByteArray m_host;
    int m_port = 631;
    int m_encryption = 0;
    std::shared_ptr<CupsQueueCache> m_queues = std::make_shared<CupsQueueCache>();
    QThreadPool m_pool;
    CupsJobFollower* m_follower = nullptr;
};
