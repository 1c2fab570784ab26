// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"
#include "desk/card_request.h"
#include "desk/other_stations_model.h"
#include "desk/station_identity.h"
#include "desk/station_roster.h"
#include "printers/board_routes.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>

class CardDispatch;
class CardLedger;
class ChannelSubscription;
class PreferencesStore;
class RealtimeClient;

class NoticeQueue;

// The other stations of this account and which of them prints each card:
// the stage of a card's path after the channel. A card this station prints
// goes on (`printHere`); one another live station prints is filed in the
// ledger as theirs.
// A station announces itself on the account's channel ("client-station-status")
// when it joins, when what it announces changes, and every 30 s; it answers a
// station it did not know (or one that just joined) at once. Announcements
// count only when the server stamps them with this account's own user id: a
// member of the channel who is not this account must not claim boards and so
// silence printing.
//
// Right after joining, this station knows no other; deciding then would make
// it the catch-all and owner of every board, and print cards another station
// prints too. So once this station has ever heard another, cards that arrive
// within StationSettleMs of a join wait for the answers (which come within a
// second) and are decided then. A station that never heard another (the
// usual single station) prints at once: only the very first join of a
// second station can print a card that arrives in its first second twice.
class StationDirectory : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        Timers* timers = nullptr;
        PreferencesStore* preferences = nullptr;
        CardDispatch* printers = nullptr;
        // Where a card left to another station is filed; may be null.
        const CardLedger* ledger = nullptr;
        // This account's user id, as the server writes it on client events.
        QString userId;
        QString version;
        // Where the running station leaves what it has heard for
        // `print-station routes`; empty: nowhere.
        QString rosterFile;
        // Where a card left to a station that may have missed it is said in
        // red; may be null in tests of the rule alone.
        NoticeQueue* notices = nullptr;
    };
    // The roster file is written at most this often.
    static constexpr qint64 RosterWriteSpacingMs = 1000;

    explicit StationDirectory(Services services, QObject* parent = nullptr);
    ~StationDirectory() override;

    QString stationId() const { return m_id; }
    QString stationName() const { return m_name; }
    // A name that cannot be kept leaves the name as it was (and says why).
    void setStationName(const QString& name);
    bool printsEveryCard() const { return m_printsEveryCard; }
    void setPrintsEveryCard(bool on);
    OtherStationsModel* others() { return &m_model; }
    QString summary() const;

    // A client was made: its account channel carries the announcements.
    void attach(RealtimeClient& client, ChannelSubscription& channel);
    // One readable print request: printed here, or left to its station.
    void route(const CardRequest& request);
    // The id of the station that prints a card for `boardText` now.
    QString printerStationFor(const QString& boardText) const;
    // A clean quit: tells the others at once, so they take its boards.
    void leave();
    // The session ended: no more announcements, timers or roster; cards
    // still waiting for the others' answers go on to be printed here.
    void end();

    // What this station announces now.
    StationAnnouncement ownAnnouncement(AnnouncementReason reason) const;
    // For tests: what was heard of another station, by id.
    struct Heard
    {
        StationAnnouncement last;
        qint64 heardAtMs = 0;
        QDateTime heardAt;
        // Cards left to it since its last announcement: it had them only if
        // it stayed on the channel, which its next announcement tells.
        int unconfirmed = 0;
        QString firstUnconfirmed; // its game's name, when it is the only one
    };
    const std::map<QString, Heard>& heard() const { return m_heard; }

Q_SIGNALS:
    // A card this station prints.
    void printHere(const CardRequest& request);
    void stationNameChanged();
    void printsEveryCardChanged();
    void summaryChanged();

private:
    void onJoined();
    void onAnnouncement(const Json& data, const QString& senderId);
    bool withinIncomingRate();
    void announce(AnnouncementReason reason);
    void noteOwnChange();
    void scheduleAnswer();
    void armPeriodic();
    void settled();
    void tick();
    void refresh();
    // The roster file follows what was heard at most once a second: a burst
    // of announcements is one write, not one each.
    void writeRoster();
    void writeRosterNow();
    void warnUnconfirmed(Heard& station, const QString& why);
    void preferenceChangedElsewhere(const QString& key);
    // The routes in force: the printers' own (no routes without them).
    const BoardRoutes& ownRoutes() const;
    StationView ownView() const;

    Services m_services;
    Timers& m_timers;
    QString m_id;
    QString m_name;
    bool m_printsEveryCard = false;
    bool m_othersSeen = false;
    bool m_idKept = true; // the id is in the preferences
    OtherStationsModel m_model;
    std::map<QString, Heard> m_heard;

    QPointer<RealtimeClient> m_client;
    QPointer<ChannelSubscription> m_channel;
    std::optional<StationAnnouncement> m_lastSent;
    qint64 m_lastAnswerMs = -StationAnswerSpacingMs;
    Timers::Id m_periodic = Timers::None;
    Timers::Id m_changeTimer = Timers::None;
    Timers::Id m_answerTimer = Timers::None;
    Timers::Id m_settleTimer = Timers::None;
    Timers::Id m_tickTimer = Timers::None;
    Timers::Id m_rosterTimer = Timers::None;
    qint64 m_rosterWrittenAtMs = -1;
    std::string m_rosterWritten;
    std::deque<CardRequest> m_waiting;
    // Incoming announcements in the current second, to bound their rate.
    qint64 m_rateWindowStartMs = 0;
    int m_rateCount = 0;
    bool m_toldRate = false;
    bool m_ended = false;
};
