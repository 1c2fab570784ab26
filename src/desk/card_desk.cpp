// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/card_desk.h"

#include "core/log_categories.h"
#include "core/settings.h"
#include "desk/burst_gate.h"
#include "desk/card_dispatch.h"
#include "desk/channel_intake.h"
#include "desk/stall_watch.h"
#include "desk/station_directory.h"
#include "desk/venue_code.h"
#include "history/print_history.h"
#include "platform/network_watch.h"
#include "platform/system_sleep.h"
#include "signin/sign_in_token.h"

#include <QTime>

CardDesk::CardDesk(qint64 userId, const QString& userName, const DeskServices& services, QObject* parent)
    : QObject(parent)
    , m_userId(userId)
    , m_userName(userName)
    , m_services(services)
    , m_ledger(services.history)
    , m_seal(services.wallClockMs)
{
    // The code is kept where the sign-in is: a keyring that did not answer
    // for the token is not asked again (it would hold the start up to its
    // time limit once more).
    SecretStore* keyring = services.keyring;
    if (services.token && services.token->isLoaded() && !services.token->inKeyring())
        keyring = nullptr;
    m_venueCode = new VenueCode(*services.preferences, keyring, userId, m_seal, services.notices, this);
    m_venueCode->load();
    m_dispatch = new CardDispatch(*services.printService, *services.preferences, *services.notices, m_ledger, this);
    m_gate = new BurstGate(*m_dispatch, m_ledger, *services.notices, *services.timers,
                           services.settings->printBurstLimit(), this);
    m_stall = new StallWatch(*services.timers, services.wallClockMs, this);
    setStationGoneAfterMs(qint64(services.settings->stationGoneAfterSeconds()) * 1000);
    StationDirectory::Services directory;
    directory.timers = services.timers;
    directory.preferences = services.preferences;
    directory.printers = m_dispatch;
    directory.ledger = &m_ledger;
    directory.userId = QString::number(userId);
    directory.version = QStringLiteral(STATION_VERSION);
    directory.rosterFile = services.rosterFile;
    directory.notices = services.notices;
    directory.stall = m_stall;
    directory.seal = &m_seal;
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
        m_directory->stamp(filed);
        m_ledger.file(filed);
        m_directory->route(filed);
    });
    connect(m_directory, &StationDirectory::printHere, m_gate, &BurstGate::offer);
    // The others hear which cards this station has, whether they print now
    // or wait for a person here.
    connect(m_dispatch, &CardDispatch::cardTaken, m_directory, &StationDirectory::acknowledge);
    connect(m_gate, &BurstGate::cardHeld, m_directory, &StationDirectory::acknowledge);

    connect(m_directory, &StationDirectory::gapFound, this, &CardDesk::gapFound);
    if (PrintHistory* history = services.history)
        connect(this, &CardDesk::gapFound, history, &PrintHistory::recordGap);
    // The system's own word on sleeping names the gap, and wakes the watch
    // at once rather than at its next beat.
    if (SystemSleep* sleep = services.sleep) {
        connect(sleep, &SystemSleep::aboutToSleep, m_stall, &StallWatch::systemSleeping);
        connect(sleep, &SystemSleep::resumed, m_stall, &StallWatch::systemResumed);
    }
    connect(m_connection, &ConnectionSupervisor::statusChanged, this, &CardDesk::noteConnection);
    connect(this, &CardDesk::gapFound, this, [](const QDateTime& from, const QDateTime& to, const QString& reason) {
        qCWarning(lcChannel).noquote() << QStringLiteral("Not receiving %1–%2: %3")
                                              .arg(from.toLocalTime().toString(QStringLiteral("HH:mm:ss")),
                                                   to.toLocalTime().toString(QStringLiteral("HH:mm:ss")), reason);
    });

    if (NetworkWatch* network = services.network) {
        connect(network, &NetworkWatch::cameBack, m_connection, &ConnectionSupervisor::networkCameBack);
        connect(m_connection, &ConnectionSupervisor::connectionLost, network, &NetworkWatch::start);
    }
}

CardDesk::~CardDesk()
{
    end();
}

qint64 CardDesk::wallNowMs() const
{
    return m_services.wallClockMs ? m_services.wallClockMs() : QDateTime::currentMSecsSinceEpoch();
}

void CardDesk::noteConnection()
{
    if (!m_started || m_ended)
        return;
    const qint64 now = wallNowMs();
    if (!m_connection->isConnected()) {
        if (m_downSinceMs < 0)
            m_downSinceMs = now;
        return;
    }
    if (m_downSinceMs < 0)
        return;
    const qint64 from = std::exchange(m_downSinceMs, -1);
    if (now - from > StallWatch::StallAfterMs)
        Q_EMIT gapFound(QDateTime::fromMSecsSinceEpoch(from, Qt::UTC), QDateTime::fromMSecsSinceEpoch(now, Qt::UTC),
                        QStringLiteral("connection down"));
}

void CardDesk::start()
{
    if (m_started || m_ended)
        return;
    m_started = true;
    m_downSinceMs = wallNowMs(); // nothing arrives until the channel is joined
    m_dispatch->loadPrinters();
    m_stall->start();
    // An announcement sent or believed before the code is known would be
    // unsealed: the connection waits for it (the keyring answered the
    // token already, so this is quick; without one it is known already).
    if (m_venueCode->isLoaded()) {
        m_connection->createClient();
        return;
    }
    connect(m_venueCode, &VenueCode::loaded, this, [this] {
        if (!m_ended)
            m_connection->createClient();
    }, Qt::SingleShotConnection);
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
    m_stall->stop();
    if (NetworkWatch* network = m_services.network) {
        disconnect(network, nullptr, m_connection, nullptr);
        disconnect(m_connection, nullptr, network, nullptr);
    }
    Q_EMIT ended();
}
