// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A real peer (node script, cupsd, soketi...) started by a test and stopped
// when the object goes away. Its standard output is kept, and a test can wait
// for a line that says it is ready, reading values (such as a port) from it.
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess() { stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts `program`; returns false (with `error()`) when it cannot start.
    bool start(const QString& program, const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               const QString& workingDir = QString());

    // Waits until a line of standard output matches `pattern`; returns the
    // match (empty when the process ended or `timeoutMs` passed).
    QRegularExpressionMatch waitForLine(const QRegularExpression& pattern, int timeoutMs = 20000);

    // Waits for the process to end by itself: its exit code, or -1 when it
    // was ended by a signal or is still running after `timeoutMs`.
    int waitForExit(int timeoutMs = 20000);

    // Sends SIGTERM, then SIGKILL after `graceMs`.
    void stop(int graceMs = 3000);
    bool isRunning() const { return m_process && m_process->state() != QProcess::NotRunning; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }

    QString output() const { return QString::fromUtf8(m_out); } // stdout and stderr merged
    QString error() const { return m_error; }

private:
    QProcess* m_process = nullptr;
    QByteArray m_out;
    int m_scanned = 0;
    QString m_error;
};

// Path of the node binary, or empty when none is installed.
QString nodeExecutable();
