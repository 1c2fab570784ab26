// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One station per user session: two stations of one account would each print
// every whispered card. The first start holds a lock file in the user's
// runtime folder and listens on a local socket beside it; a later start finds
// the lock held, asks the running station through the socket to bring its
// window to the front, and gives way. A lock left by a station that crashed
// or was killed names a process that no longer runs, so it never blocks a
// start.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        First, // this process is the station
        HandedOver, // a running station answered and came to the front
        NoAnswer, // a running station holds the lock but did not answer
        Unavailable, // the lock cannot be made at all (see `error()`)
    };

    // `folder` must exist and be the user's alone (`stationRuntimeFolder`).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocking and cheap, so it can run before any window or event loop:
    // takes the lock, or hands over to the station that holds it, waiting at
    // most `answerTimeoutMs` for it to answer.
    Claim claim(int answerTimeoutMs = 3000);

    // After `claim` returned First, on the event loop: listens for later
    // starts; each one that asks emits `activationRequested`.
    bool listen();

    QString lockPath() const;
    QString socketPath() const;
    qint64 holderPid() const; // the process that holds the lock, 0 when unknown
    QString error() const { return m_error; }

Q_SIGNALS:
    void activationRequested();

private:
    bool askToActivate(int timeoutMs);

    QString m_folder;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
    QString m_error;
};
