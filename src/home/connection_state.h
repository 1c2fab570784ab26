// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ConnectionSupervisor;

// The home screen's connection card: the status of the session's live
// connection, why it is red, when it tries next, and "Reconnect Now". The
// session's ConnectionSupervisor keeps all of it and does the reconnecting;
// this shows it and forwards the click.
class ConnectionState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY statusChanged)
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY statusChanged)
    // Why the status is red, in the server's or the endpoint's own words;
    // empty while green or when there is nothing more to say.
    Q_PROPERTY(QString reason READ reason NOTIFY statusChanged)
    Q_PROPERTY(bool offersReconnect READ offersReconnect NOTIFY statusChanged)
    // The channel authorisation was refused with 401 or 403: the stored
    // sign-in no longer works, and the screen offers to sign in again.
    Q_PROPERTY(bool signInRefused READ signInRefused NOTIFY statusChanged)
    // "Last print request: 14:32", or empty before the first one.
    Q_PROPERTY(QString lastPrintRequest READ lastPrintRequest NOTIFY lastPrintRequestChanged)
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY hasClientChanged)
    // "Next try in 4 s" while a try is planned and the status is red; empty
    // otherwise. Counts down once a second.
    Q_PROPERTY(QString nextTry READ nextTry NOTIFY nextTryChanged)
    // "Reconnect Now" was pressed and its try has not ended yet.
    Q_PROPERTY(bool reconnectUnderway READ reconnectUnderway NOTIFY reconnectUnderwayChanged)
    // What the settings send unencrypted to another machine, or where a
    // scheme that looks like TLS gives none, one sentence each (shown in
    // orange, under the status whatever its colour).
    Q_PROPERTY(QStringList cleartextWarnings READ cleartextWarnings CONSTANT)
public:
    explicit ConnectionState(ConnectionSupervisor& supervisor, QObject* parent = nullptr);

    bool isConnected() const;
    QString connectionStatus() const;
    QString reason() const;
    bool offersReconnect() const;
    bool signInRefused() const;
    QString lastPrintRequest() const;
    bool hasClient() const;
    QString nextTry() const;
    bool reconnectUnderway() const;
    QStringList cleartextWarnings() const;

    Q_INVOKABLE void reconnectNow();

Q_SIGNALS:
    void statusChanged();
    void hasClientChanged();
    void lastPrintRequestChanged();
    void nextTryChanged();
    void reconnectUnderwayChanged();

private:
    ConnectionSupervisor& m_supervisor;
};
