// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "peer_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>

// Blocks for up to 10 s until the program is running. On failure the error text is copied out
// before the QProcess is deleted, and the null pointer left behind makes isRunning() false and
// pid() 0.
bool PeerProcess::start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                        const QString& workingDir)
{
    // An earlier peer is ended first; otherwise the next line would overwrite the only pointer to
    // it and leave it running.
    stop();
    m_process = new QProcess;
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        m_process->setWorkingDirectory(workingDir);
    m_process->start(program, args);
    if (!m_process->waitForStarted(10000)) {
        m_error = m_process->errorString();
        delete m_process;
        m_process = nullptr;
        return false;
    }
    return true;
}

QRegularExpressionMatch PeerProcess::waitForLine(const QRegularExpression& pattern, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_process) {
        // Reading comes before the state check below, so the last lines of a peer that has just
        // ended are still scanned before the loop gives up.
        m_out += m_process->readAll();
        // Scan whole lines only, each once.
        int nl;
        while ((nl = m_out.indexOf('\n', m_scanned)) >= 0) {
            const QString line = QString::fromUtf8(m_out.mid(m_scanned, nl - m_scanned)).trimmed();
            // Moved on before the match is tested, so the next wait begins after the matched line.
            // Text without its newline yet stays unscanned until the rest arrives.
            m_scanned = nl + 1;
            auto m = pattern.match(line);
            if (m.hasMatch())
                return m;
        }
        if (deadline.hasExpired() || m_process->state() == QProcess::NotRunning)
            break;
        m_process->waitForReadyRead(int(qMin<qint64>(100, deadline.remainingTime())));
    }
    return {};
}

int PeerProcess::waitForExit(int timeoutMs)
{
    if (!m_process)
        return -1;
    // waitForFinished() also returns false for a process that is already over, so the state is
    // tested first; otherwise a peer that exited earlier would give -1 in place of its exit code.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(timeoutMs))
        return -1;
    m_out += m_process->readAll();
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

void PeerProcess::stop(int graceMs)
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(graceMs)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    // The remaining output is taken before the QProcess goes, so output() still answers after a
    // stop.
    m_out += m_process->readAll();
    delete m_process;
    m_process = nullptr;
    m_scanned = 0;
}

QString nodeExecutable()
{
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}
