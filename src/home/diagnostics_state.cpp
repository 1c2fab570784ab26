// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/diagnostics_state.h"

#include "core/log_categories.h"
#include "core/notice_queue.h"
#include "core/settings.h"
#include "desk/connection_supervisor.h"
#include "desk/card_dispatch.h"
#include "desk/keep_awake_switch.h"
#include "realtime/realtime_url.h"
#include "signin/auth_check_state.h"

#include <QClipboard>
#include <QGuiApplication>

// Gathers what the diagnostics view shows and what goes into the copied report. Values such as the
// version, paths and addresses are stored in m_facts by the constructor, while printer,
// connection, start-up check and keep-awake values are read afresh whenever facts() runs. Signals
// from those live sources are relayed to changed(), which makes the view read again, so no live
// value is cached here. The sources sit in QPointers: one that was not given, or has since been
// destroyed, simply drops out of the answer.
DiagnosticsState::DiagnosticsState(const Settings& settings, const QString& logFile, ConnectionSupervisor* connection,
                                   CardDispatch* printers, NoticeQueue* notices, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_printers(printers)
    , m_notices(notices)
{
    m_facts.version = QStringLiteral(STATION_VERSION);
    m_facts.settingsFile = settings.file();
    m_facts.apiAddress = settings.apiBaseUrl();
    // The address the client opens, without the token it authorises with.
    m_facts.websocketAddress = buildRealtimeUrl(ConnectionSupervisor::optionsFor(settings, QString())).url;
    m_facts.logFile = logFile;
    if (connection)
        connect(connection, &ConnectionSupervisor::statusChanged, this, &DiagnosticsState::changed);
    if (printers) {
        connect(printers, &CardDispatch::selectedPrinterChanged, this, &DiagnosticsState::changed);
        connect(printers, &CardDispatch::printerProblemChanged, this, &DiagnosticsState::changed);
    }
}

QString DiagnosticsState::printerState() const
{
    // facts() fills printerState only when a printer is selected, so the fallback words also cover
    // a station with no printer chosen or no CardDispatch at all.
    const DiagnosticsFacts now = facts();
    return now.printerState.isEmpty() ? QStringLiteral("not looked at yet") : now.printerState;
}

QString DiagnosticsState::settingsFile() const
{
    return m_facts.settingsFile.isEmpty() ? QStringLiteral("none (built-in defaults)") : m_facts.settingsFile;
}

QString DiagnosticsState::logFile() const
{
    return m_facts.logFile.isEmpty() ? QStringLiteral("none") : m_facts.logFile;
}

QString DiagnosticsState::chosenPrinter() const
{
    const QString name = m_printers && m_printers->hasSelectedPrinter() ? m_printers->selectedPrinterName() : QString();
    return name.isEmpty() ? QStringLiteral("none") : name;
}

QStringList DiagnosticsState::connectionChanges() const
{
    QStringList lines;
    if (!m_connection)
        return lines;
    // Walked backwards so that the newest change comes first in the view; facts() passes the same
    // changes on in the order the supervisor keeps them.
    const auto& changes = m_connection->recentChanges();
    for (auto it = changes.crbegin(); it != changes.crend(); ++it)
        lines << connectionChangeLine(*it);
    return lines;
}

QString DiagnosticsState::keepAwake() const
{
    return m_keepAwake ? m_keepAwake->state() : QString();
}

void DiagnosticsState::followKeepAwake(KeepAwakeSwitch* keepAwake)
{
    // The old switch is let go first, or it would go on emitting changed() for a state no longer
    // shown. Null is a valid argument: it stops the following, and keepAwake() then answers with
    // an empty string.
    if (m_keepAwake)
        disconnect(m_keepAwake, nullptr, this, nullptr);
    m_keepAwake = keepAwake;
    if (keepAwake)
        connect(keepAwake, &KeepAwakeSwitch::stateChanged, this, &DiagnosticsState::changed);
    Q_EMIT changed();
}

void DiagnosticsState::followStartupCheck(AuthCheckState* gate)
{
    m_startupCheck = gate;
    if (gate) {
        connect(gate, &AuthCheckState::statusChanged, this, &DiagnosticsState::changed);
        connect(gate, &AuthCheckState::reasonChanged, this, &DiagnosticsState::changed);
    }
    Q_EMIT changed();
}

DiagnosticsFacts DiagnosticsState::facts() const
{
    DiagnosticsFacts facts = m_facts;
    facts.keepAwake = keepAwake();
    if (m_printers && m_printers->hasSelectedPrinter()) {
        facts.chosenPrinter = m_printers->selectedPrinterName();
        facts.printerState = m_printers->printerReady() ? QStringLiteral("ready") : m_printers->printerProblem();
    }
    // The order of these two blocks is the rule: the connection overwrites the status and reason
    // set here, so the start-up check's words are seen only while m_connection is null.
    if (m_startupCheck) {
        facts.connectionStatus = m_startupCheck->status();
        facts.connectionReason = m_startupCheck->reason();
    }
    if (m_connection) {
        facts.connectionStatus = m_connection->connectionStatus();
        facts.connectionReason = m_connection->reason();
        facts.connectionChanges = m_connection->recentChanges();
    }
    return facts;
}

void DiagnosticsState::copyReport()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Returns before the log line and the blue notice, so neither claims a copy that had no
    // clipboard to go to.
    if (!clipboard) {
        m_notices->raise(NoticeColour::Red, QStringLiteral("The report could not be copied: no clipboard"));
        return;
    }
    clipboard->setText(report());
    qCInfo(lcStation).noquote() << (QStringLiteral("Diagnostics: report copied to the clipboard"));
    m_notices->raise(NoticeColour::Blue, QStringLiteral("Report copied to the clipboard"));
}
