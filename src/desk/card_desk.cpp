// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/card_desk.h"

#include "core/settings.h"
#include "desk/burst_gate.h"
#include "desk/card_dispatch.h"
#include "desk/channel_intake.h"
#include "desk/station_directory.h"
#include "platform/network_watch.h"

#include <QTime>

CardDesk::CardDesk(qint64 userId, const QString& userName, const DeskServices& services, QObject* parent)
    : QObject(parent)
    , m_userId(userId)
    , m_userName(userName)
    , m_services(services)
    , m_ledger(services.history)
{
    m_dispatch = new CardDispatch(*services.printService, *services.preferences, *services.notices, m_ledger, this);
    m_gate = new BurstGate(*m_dispatch, m_ledger, *services.notices, *services.timers,
                           services.settings->printBurstLimit(), this);
    StationDirectory::Services directory;
    directory.timers = services.timers;
    directory.preferences = services.preferences;
    directory.printers = m_dispatch;
    directory.ledger = &m_ledger;
    directory.userId = QString::number(userId);
    directory.version = QStringLiteral(STATION_VERSION);
    directory.rosterFile = services.rosterFile;
    directory.notices = services.notices;
    m_directory = new StationDirectory(directory, this);
    m_intake = new ChannelIntake(userId, m_ledger, *services.notices, this);
    m_connection = new ConnectionSupervisor(*services.timers, *services.token, *services.settings,
                                            services.clientFactory, this);
    m_connection->setJitter(services.retryJitter);

    // A card's path, wired once. Who prints is decided before the burst
    // gate: a card another station prints is no part of this one's burst.
    connect(m_connection, &ConnectionSupervisor::clientConnecting, m_intake, &ChannelIntake::join);
    connect(m_intake, &ChannelIntake::channelJoined, m_directory, &StationDirectory::attach);
    connect(m_intake, &ChannelIntake::requestArrived, m_connection,
            [connection = m_connection] { connection->notePrintRequest(QTime::currentTime()); });
    // The card's entry is written before anything else happens to it: a
    // station killed a moment later finds it at its next start.
    connect(m_intake, &ChannelIntake::cardArrived, m_directory, [this](const CardRequest& request) {
        CardRequest filed = request;
        m_ledger.file(filed);
        m_directory->route(filed);
    });
    connect(m_directory, &StationDirectory::printHere, m_gate, &BurstGate::offer);

    if (NetworkWatch* network = services.network) {
        connect(network, &NetworkWatch::cameBack, m_connection, &ConnectionSupervisor::networkCameBack);
        connect(m_connection, &ConnectionSupervisor::connectionLost, network, &NetworkWatch::start);
    }
}

CardDesk::~CardDesk()
{
    end();
}

void CardDesk::start()
{
    if (m_started || m_ended)
        return;
    m_started = true;
    m_dispatch->loadPrinters();
    m_connection->createClient();
}

void CardDesk::end()
{
    if (std::exchange(m_ended, true))
        return;
    m_intake->end();
    // Said while the connection is still there, so the others take this
    // station's boards at once rather than in 75 s.
    m_directory->leave();
    // Cards that waited for the others' answers go on as every card here
    // does; then what the gate still holds is filed as interrupted.
    m_directory->end();
    m_gate->end();
    m_dispatch->end();
    m_connection->end();
    if (NetworkWatch* network = m_services.network) {
        disconnect(network, nullptr, m_connection, nullptr);
        disconnect(m_connection, nullptr, network, nullptr);
    }
    Q_EMIT ended();
}
