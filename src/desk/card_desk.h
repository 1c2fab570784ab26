// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "desk/card_ledger.h"
#include "desk/channel_seal.h"
#include "desk/connection_supervisor.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class BurstGate;
class CardDispatch;
class ChannelIntake;
class NetworkWatch;
class NoticeQueue;
class PreferencesStore;
class PrintHistory;
class PrintService;
class SecretStore;
class Settings;
class SignInToken;
class StallWatch;
class StationDirectory;
class SystemSleep;
class Timers;
class VenueCode;

// What a signed-in session is built on; `Station` wires these once.
struct DeskServices
{
    Timers* timers = nullptr;
    PreferencesStore* preferences = nullptr;
    // The bearer token, wherever it is kept.
    SignInToken* token = nullptr;
    // Where the venue code is kept beside the token; none: the preferences
    // file alone.
    SecretStore* keyring = nullptr;
    // The wall clock (ms since the epoch) the seals are dated by and a stall
    // is measured on beside the monotonic one (tests move it with their
    // timers); none: the system's.
    std::function<qint64()> wallClockMs;
    const Settings* settings = nullptr;
    PrintService* printService = nullptr;
    NoticeQueue* notices = nullptr;
    ConnectionSupervisor::ClientFactory clientFactory;
    // Where every print request is recorded; none: nothing is.
    PrintHistory* history = nullptr;
    // Says when the network comes back; none: retries go by time alone.
    NetworkWatch* network = nullptr;
    // Keeps the computer awake while signed in, and says when it sleeps and
    // wakes; none: the system's sleep is left alone.
    SystemSleep* sleep = nullptr;
    // Spreads the connection's retry delay (RealtimeOptions::jitter's rule);
    // none: no spread.
    std::function<double()> retryJitter;
    // Where the running station leaves the other stations it has heard, for
    // `print-station routes`; empty: nowhere.
    QString rosterFile;
};

// The signed-in session's printing machine, made when a sign-in is accepted
// and ended at sign-out or quit, whatever screens come and go meanwhile. A
// card takes one path through it, wired once here:
//
//   ConnectionSupervisor --clientConnecting--> ChannelIntake::join
//   ChannelIntake --cardArrived--> StationDirectory::route   (who prints)
//   StationDirectory --printHere--> BurstGate::offer         (a burst waits for a person)
//   BurstGate --> CardDispatch::print --> PrintService       (printer or route, refusal, job)
//
// The stations' own events on the channel are sealed and opened by the one
// `ChannelSeal`, keyed by the `VenueCode`; nothing is sent or heard on the
// channel before that code has been read.
//
// and the ledger files the card's one history entry along the way.
class CardDesk : public QObject
{
    Q_OBJECT
public:
    CardDesk(qint64 userId, const QString& userName, const DeskServices& services, QObject* parent = nullptr);
    ~CardDesk() override;

    qint64 userId() const { return m_userId; }
    QString userName() const { return m_userName; }

    CardDispatch& dispatch() const { return *m_dispatch; }
    BurstGate& gate() const { return *m_gate; }
    StationDirectory& directory() const { return *m_directory; }
    ConnectionSupervisor& connection() const { return *m_connection; }
    StallWatch& stallWatch() const { return *m_stall; }
    // Seals what the stations tell each other, and opens what they heard.
    ChannelSeal& seal() { return m_seal; }
    VenueCode& venueCode() const { return *m_venueCode; }

    // Lists the printers and, once the venue code is read, opens the
    // connection; only the first call does anything.
    void start();
    // Tells the other stations this one goes, lets nothing more in, files
    // what still waits and closes the connection; only the first call does
    // anything. The objects stay, so screens still showing them read the
    // last state.
    void end();
    bool hasEnded() const { return m_ended; }

Q_SIGNALS:
    void ended();
    // A time longer than StallWatch::StallAfterMs in which this station
    // could not receive: it stood still, or its connection was down.
    void gapFound(const QDateTime& from, const QDateTime& to, const QString& reason);

private:
    void noteConnection();
    qint64 wallNowMs() const;

    const qint64 m_userId;
    const QString m_userName;
    DeskServices m_services;
    CardLedger m_ledger;
    ChannelSeal m_seal;
    VenueCode* m_venueCode = nullptr;
    CardDispatch* m_dispatch = nullptr;
    BurstGate* m_gate = nullptr;
    StationDirectory* m_directory = nullptr;
    ChannelIntake* m_intake = nullptr;
    ConnectionSupervisor* m_connection = nullptr;
    StallWatch* m_stall = nullptr;
    qint64 m_downSinceMs = -1; // wall clock; -1: receiving
    bool m_started = false;
    bool m_ended = false;
};
