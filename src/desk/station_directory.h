// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"
#include "desk/card_keys.h"
#include "desk/card_request.h"
#include "desk/other_stations_model.h"
#include "desk/station_identity.h"
#include "desk/station_roster.h"
#include "printers/board_routes.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>

class CardDispatch;
class CardLedger;
class ChannelSeal;
class ChannelSubscription;
class PreferencesStore;
class RealtimeClient;
class StallWatch;
struct Stall;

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
//
// The station that takes a card says so ("client-card-taken", CardKeys'
// name for it). A station that left a card to another waits for that word:
// with none within CardTakenWaitMs it takes the card back when the other is
// gone, joined again since, never says it takes cards, or has no printer
// ready; otherwise no one can tell, and the card is kept as maybe not
// printed (`doubtful`) until the word comes, the other goes, or a person
// prints it here or lets it be. A card on boards this station took over
// only lately waits TakeoverWaitMs for the previous owner's word first. And
// after this station itself stood still, everything that arrived with the
// stall waits StallSettleMs for the others' word before it is decided.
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
        // Says when this station itself stood still; may be null.
        StallWatch* stall = nullptr;
        // Seals what this station tells the others and opens what it hears
        // (the venue code); null: everything unsealed and believed.
        ChannelSeal* seal = nullptr;
    };
    // The roster file is written at most this often.
    static constexpr qint64 RosterWriteSpacingMs = 1000;
    // Cards that come in this soon after a stall was found came with it:
    // the socket hands over what it kept in one burst.
    static constexpr qint64 LateAfterStallMs = 1000;

    explicit StationDirectory(Services services, QObject* parent = nullptr);
    ~StationDirectory() override;

    QString stationId() const { return m_id; }
    // This run's word in the announcements (clones tell themselves apart by it).
    QString session() const { return m_session; }
    QString stationName() const { return m_name; }
    // A name that cannot be kept leaves the name as it was (and says why).
    void setStationName(const QString& name);
    bool printsEveryCard() const { return m_printsEveryCard; }
    void setPrintsEveryCard(bool on);
    OtherStationsModel* others() { return &m_model; }
    QString summary() const;

    // A client was made: its account channel carries the announcements.
    void attach(RealtimeClient& client, ChannelSubscription& channel);
    // Gives a request the name every station gives it, and marks it late
    // when it came with a stall; before it is filed, so its entry says so.
    void stamp(CardRequest& request);
    // One readable print request: printed here, or left to its station.
    void route(const CardRequest& request);
    // The id of the station that prints a card for `boardText` now.
    QString printerStationFor(const QString& boardText) const;
    // This station took the card (sent it, or holds it for a person): the
    // others hear so.
    void acknowledge(const CardRequest& request);
    // A clean quit: tells the others at once, so they take its boards.
    void leave();

    // Cards that may not have printed: left to a station that never said it
    // took them, while no one can tell whether it did.
    int doubtfulCount() const;
    QStringList doubtfulGames() const;
    // A person's answer: print them all here, or let them be.
    void printDoubtfulHere();
    // A person asked for one card left to another station (or in doubt) to
    // be printed here, from its history entry: it is printed on that entry
    // and no longer waited for, so the word or the other's going cannot
    // print it a second time. False when no card of that entry is waiting.
    bool printWaitingCardHere(quint64 entry);
    void dismissDoubtful();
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
        // It has said it took a card at least once: a station that never does
        // is no station that prints.
        bool saysTaken = false;
        // When it last joined, and when it went (silent or leaving), on
        // this station's clock; -1: never.
        qint64 joinedAtMs = -1;
        qint64 wentAtMs = -1;
    };
    const std::map<QString, Heard>& heard() const { return m_heard; }

Q_SIGNALS:
    // A card this station prints.
    void printHere(const CardRequest& request);
    void stationNameChanged();
    void stationIdChanged();
    void doubtfulChanged();
    // A time this station could not receive: the computer slept, the
    // process stood still.
    void gapFound(const QDateTime& from, const QDateTime& to, const QString& reason);
    void printsEveryCardChanged();
    void summaryChanged();

private:
    // A card left to another station, or held for a station's word.
    struct Pending
    {
        CardRequest request;
        QString awaiting; // the station whose word is awaited
        // Taken-over boards: printed here when no word comes.
        bool printHereIfSilent = false;
        qint64 arrivedMs = 0;
        std::set<QString> excluded; // stations found not to have taken it
        Timers::Id deadline = Timers::None;
        bool doubtful = false;
    };
    void onJoined();
    void onAnnouncement(const Json& data, const QString& senderId);
    void onTaken(const Json& data, const QString& senderId);
    bool fromThisAccount(const QString& senderId, const char* what);
    // Whether what was heard carries this venue's seal (always, without a code).
    bool sealedForUs(const QString& event, const Json& data);
    bool send(const QString& event, Json data);
    void onOwnIdHeard(const StationAnnouncement& heard);
    // Whether the loop stood still since the last beat; handles it first.
    void checkStall();
    void onStall(const Stall& stall);
    void decide(CardRequest request);
    void takeHere(const CardRequest& request);
    void leaveCard(CardRequest request, const QString& owner, std::set<QString> excluded = {},
                   std::optional<qint64> arrivedMs = std::nullopt);
    void awaitWord(Pending pending, qint64 waitMs);
    void wordOverdue(const QString& key);
    void redecide(Pending pending);
    void reconsider(const QString& stationId);
    void markDoubtful(Pending& pending);
    void rememberTaken(const QString& key, const QString& station);
    std::optional<QString> takenBy(const QString& key) const;
    void sendTaken();
    QString nameOf(const QString& stationId) const;
    // The station that prints `board` among the live ones not in `excluded`;
    // with `recentToo`, stations that went within TakeoverMemoryMs count as
    // live (who printed it before the takeover).
    QString ownerOf(const QString& boardText, const std::set<QString>& excluded, bool recentToo = false) const;
    bool printerReady(const Heard& station) const;
    void changeId(const QString& why);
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
    void preferenceChangedElsewhere(const QString& key);
    // The routes in force: the printers' own (no routes without them).
    const BoardRoutes& ownRoutes() const;
    StationView ownView() const;

    Services m_services;
    Timers& m_timers;
    QString m_id;
    QString m_session;
    qint64 m_since = 0;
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
    CardKeys m_keys;
    std::map<QString, Pending> m_pending; // by card key
    std::map<QString, QString> m_takenBy; // card key -> station that took it
    std::deque<std::pair<qint64, QString>> m_takenOrder;
    QStringList m_outbox;
    Timers::Id m_outboxTimer = Timers::None;
    qint64 m_lastTakenSentMs = -CardTakenCoalesceMs;
    // Cards decided before this (own clock) came in with a stall: late.
    qint64 m_lateUntilMs = -1;
    qint64 m_lastOwnIdLineMs = -60'000;
    // Incoming announcements in the current second, to bound their rate.
    qint64 m_rateWindowStartMs = 0;
    int m_rateCount = 0;
    bool m_toldRate = false;
    bool m_ended = false;
};
