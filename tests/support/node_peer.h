// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>
#include <functional>

// A node peer (soketi, a pusher-js member, the service double) driven while
// the test's own event loop keeps running: waiting for a line processes
// events, so the station under test goes on working meanwhile. Each line the
// peer prints is seen by at most one wait, in order; `onLine` sees them all.
class NodePeer
{
public:
    NodePeer() = default;
    ~NodePeer() { stop(); }
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    std::function<void(const QString&)> onLine;

    bool start(const QStringList& args, const QString& workingDir)
    {
        stop();
        m_process = new QProcess;
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setWorkingDirectory(workingDir);
        QObject::connect(m_process, &QProcess::readyRead, m_process, [this] { readLines(); });
        m_process->start(QStandardPaths::findExecutable(QStringLiteral("node")), args);
        return m_process->waitForStarted(10000);
    }

    QRegularExpressionMatch waitForLine(const QRegularExpression& pattern, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (m_next < m_lines.size()) {
                auto match = pattern.match(m_lines[m_next++]);
                if (match.hasMatch())
                    return match;
            }
            if (deadline.hasExpired() || !isRunning())
                return {};
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
    }

    void write(const QString& line)
    {
        if (m_process)
            m_process->write((line + QLatin1Char('\n')).toUtf8());
    }

    // SIGKILL: the peer gets no chance to say goodbye.
    void kill()
    {
        if (m_process && isRunning()) {
            ::kill(pid_t(m_process->processId()), SIGKILL);
            m_process->waitForFinished(5000);
        }
    }

    void stop()
    {
        if (!m_process)
            return;
        if (isRunning()) {
            m_process->terminate();
            if (!m_process->waitForFinished(3000)) {
                m_process->kill();
                m_process->waitForFinished(3000);
            }
        }
        delete m_process;
        m_process = nullptr;
        m_partial.clear();
    }

    bool isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }
    QString output() const { return m_lines.join(QLatin1Char('\n')); }

private:
    void readLines()
    {
        m_partial += m_process->readAll();
        qsizetype nl;
        while ((nl = m_partial.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_partial.left(nl)).trimmed();
            m_partial.remove(0, nl + 1);
            m_lines << line;
            if (onLine)
                onLine(line);
        }
    }

    QProcess* m_process = nullptr;
    QByteArray m_partial;
    QStringList m_lines;
    qsizetype m_next = 0;
};

// The folder the node peers run from (tests/peers).
inline QString peersDir()
{
    return QStringLiteral(STATION_PEERS_DIR);
}

// Starts the service double for one account; the URL it listens on, or
// empty when it did not start (why is in service.output()).
inline QString startServicePeer(NodePeer& service, const QString& token, int userId)
{
    if (!service.start({QStringLiteral("service/server.mjs"), QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--token"), token, QStringLiteral("--user-id"), QString::number(userId)},
                       peersDir()))
        return QString();
    return service.waitForLine(QRegularExpression(QStringLiteral("service-double listening (\\S+)"))).captured(1);
}

// Starts soketi on `onPort` (0: a free one) with `extraArgs`; empty when it
// listens, its port then in `port`; otherwise why not.
inline QString startSoketiPeer(NodePeer& soketi, int onPort, int* port, const QStringList& extraArgs = {})
{
    if (!soketi.start(
            QStringList{QStringLiteral("realtime/soketi.mjs"), QStringLiteral("--port"), QString::number(onPort)}
                + extraArgs,
            peersDir()))
        return QStringLiteral("cannot start soketi");
    const auto m = soketi.waitForLine(QRegularExpression(QStringLiteral("^soketi ready (\\d+)$")), 30000);
    if (!m.hasMatch())
        return QStringLiteral("soketi did not start: ") + soketi.output();
    *port = m.captured(1).toInt();
    return QString();
}
