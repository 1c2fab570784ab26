// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A private CUPS scheduler for tests: its own configuration, spool, cache and
// log folders, listening on a free loopback port, with PDF queues whose
// output lands in folders of its own. The machine's own cupsd is left alone.
// cupsd is killed when this object goes away, and also if the test process
// dies without running destructors.
//
// cups-pdf reads its settings only from /etc/cups; each queue here gets a
// configuration file there under a name unique to this process, removed again
// on stop (and swept on the next start if a crashed run left it behind).
class CupsServer
{
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Starts cupsd and points CUPS_SERVER of this process at it. False with
    // `error()` when it cannot.
    bool start();
    void stop();
    // Before start(): the scheduler refuses every subscription to printer
    // and job events, as a locked-down one does.
    void refuseSubscriptions() { m_refuseSubscriptions = true; }
    // Before start(): the scheduler keeps only `count` events, dropping the
    // oldest before anyone reads them, as a busy one does.
    void keepEvents(int count) { m_maxEvents = count; }
    // Before start(): the scheduler closes a connection idle for `seconds`
    // (its Timeout, 900 s by default), as it does to a station between cards.
    void closeIdleAfter(int seconds) { m_idleTimeout = seconds; }
    bool isRunning() const;

    // "127.0.0.1:<port>".
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // cupsd's process id (0 when it is not running), for a test that freezes
    // the scheduler (SIGSTOP) and lets it go on (SIGCONT).
    qint64 pid() const { return m_cupsd ? m_cupsd->processId() : 0; }

    // Adds an enabled PDF queue `name` with the description `info`. A queue
    // set to `-o printer-op-policy=authenticated` asks for a user name and
    // password before it takes a job.
    bool addPdfQueue(const QString& name, const QString& info = {});
    // Adds a PDF queue whose backend fails every job, and which aborts a
    // job that fails instead of stopping itself.
    bool addFailingQueue(const QString& name, const QString& info);
    bool deleteQueue(const QString& name);
    // Runs a CUPS command-line tool against this scheduler (-h is added).
    bool runTool(const QString& tool, const QStringList& args);

    // The PDFs cups-pdf has finished for `queue`, oldest first.
    QStringList outputs(const QString& queue) const;
    // Waits until `queue` has no job left to process and at least `count` PDFs.
    bool waitForOutputs(const QString& queue, int count, int timeoutMs = 30000);

    QString error() const { return m_error; }
    QString logTail() const;

private:
    QString outputDir(const QString& queue) const;
    QString backendConfig(const QString& queue) const;
    bool addQueue(const QString& name, const QString& info, const QString& out, const QStringList& options);
    bool writeConfig();
    bool waitUntilListening(int timeoutMs);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QProcess> m_cupsd;
    QStringList m_queues;
    int m_port = 0;
    bool m_refuseSubscriptions = false;
    int m_maxEvents = 0; // 0: the scheduler's own limit
    int m_idleTimeout = 0; // 0: the scheduler's own
    QString m_error;
};
