// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "home/diagnostics_report.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AuthCheckState;
class ConnectionSupervisor;
class KeepAwakeSwitch;
class NoticeQueue;
class CardDispatch;
class Settings;

// What the diagnostics view shows: the station's version, where its
// settings and its log are, the addresses it talks to, the chosen printer
// and the connection's latest changes, kept current while the view is open;
// "Copy report" puts the same on the clipboard for a message to support.
class DiagnosticsState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString settingsFile READ settingsFile CONSTANT)
    Q_PROPERTY(QString apiAddress READ apiAddress CONSTANT)
    Q_PROPERTY(QString websocketAddress READ websocketAddress CONSTANT)
    Q_PROPERTY(QString logFile READ logFile CONSTANT)
    Q_PROPERTY(QString chosenPrinter READ chosenPrinter NOTIFY changed)
    Q_PROPERTY(QString account READ account CONSTANT)
    // "ready", why it cannot print, or "not looked at yet".
    Q_PROPERTY(QString printerState READ printerState NOTIFY changed)
    // Newest first.
    Q_PROPERTY(QStringList connectionChanges READ connectionChanges NOTIFY changed)
    // "Keeping this computer awake: yes (…)" or why not.
    Q_PROPERTY(QString keepAwake READ keepAwake NOTIFY changed)
    Q_PROPERTY(QString report READ report NOTIFY changed)
public:
    // `logFile`: empty when this run keeps no log.
    DiagnosticsState(const Settings& settings, const QString& logFile, ConnectionSupervisor* connection,
                     CardDispatch* printers, NoticeQueue* notices, QObject* parent = nullptr);

    QString version() const { return m_facts.version; }
    QString settingsFile() const;
    QString apiAddress() const { return m_facts.apiAddress; }
    QString websocketAddress() const { return m_facts.websocketAddress; }
    QString logFile() const;
    QString chosenPrinter() const;
    QString account() const { return m_facts.account; }
    void setAccount(const QString& account) { m_facts.account = account; }
    QString printerState() const;
    QStringList connectionChanges() const;
    QString keepAwake() const;
    // The switch whose state the view shows; none: the line is left out.
    void followKeepAwake(KeepAwakeSwitch* keepAwake);
    // Before a session there is no connection yet: the start-up check's
    // state and reason stand in for it.
    void followStartupCheck(AuthCheckState* gate);
    QString report() const { return diagnosticsReport(facts()); }

    DiagnosticsFacts facts() const;

    // Puts the report on the clipboard, and says so.
    Q_INVOKABLE void copyReport();

Q_SIGNALS:
    void changed();

private:
    DiagnosticsFacts m_facts; // the parts that never change
    QPointer<ConnectionSupervisor> m_connection;
    QPointer<CardDispatch> m_printers;
    QPointer<KeepAwakeSwitch> m_keepAwake;
    QPointer<AuthCheckState> m_startupCheck;
    NoticeQueue* m_notices;
};
