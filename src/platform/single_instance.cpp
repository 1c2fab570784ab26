// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
const QByteArray Request = "activate\n";
const QByteArray Answer = "activated\n";
} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_lock(QDir(m_folder).filePath(QStringLiteral("instance.lock")))
{
    // Only a process that no longer runs leaves a stale lock; a station that
    // has run for days still holds a live one.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("instance.lock"));
}
QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("instance.socket"));
}

qint64 SingleInstance::holderPid() const
{
    qint64 pid = 0;
    QString host, app;
    return m_lock.getLockInfo(&pid, &host, &app) ? pid : 0;
}

SingleInstance::Claim SingleInstance::claim(int answerTimeoutMs)
{
    const QDeadlineTimer deadline(answerTimeoutMs);
    do {
        // tryLock removes a lock whose process is gone before taking it.
        if (m_lock.tryLock(0))
            return Claim::First;
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot create ") + lockPath();
            return Claim::Unavailable;
        }
        // The holder may still be starting and not listen yet: ask again
        // until it answers, goes away, or the time is up.
        if (askToActivate(int(qMax<qint64>(1, deadline.remainingTime()))))
            return Claim::HandedOver;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return Claim::NoAnswer;
}

bool SingleInstance::askToActivate(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(qMin(timeoutMs, 500)))
        return false;
    socket.write(Request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    const QDeadlineTimer deadline(timeoutMs);
    while (!answer.endsWith('\n') && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        answer += socket.readAll();
    return answer == Answer;
}

bool SingleInstance::listen()
{
    // A socket file left by a killed station would make listen fail.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() != Request) {
                    socket->disconnectFromServer();
                    return;
                }
                Q_EMIT activationRequested();
                socket->write(Answer);
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    if (!m_server->listen(socketPath())) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}
