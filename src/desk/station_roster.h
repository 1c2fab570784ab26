// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "printers/board_routes.h"
#include "realtime/realtime_message.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

// Several stations signed in to one account each hear every print request.
// They tell each other which boards they print ("client-station-status" on
// the account's channel) and each decides alone, by the same rule, whether a
// card is its own; so every card is printed once, by one station, with no
// coordinator to lose. These are the pure parts: the announcement's form and
// bounds, and the rule.

// The client event's name after "client-".
inline const QString StationStatusEventName = QStringLiteral("station-status");
// The station that took a card says so ("client-card-taken"), so the others
// that left it to that station know it did.
inline const QString CardTakenEventName = QStringLiteral("card-taken");

// Timing of the announcements, on the station's own clock.
inline constexpr qint64 StationAnnounceEveryMs = 30'000;
// Two announcements missed and a half: a station this long silent is gone
// (crashed, asleep, off the network) and its boards go to the catch-all.
inline constexpr qint64 StationGoneAfterMs = 75'000;

// The two above as this run uses them. STATION_GONE_AFTER_SECONDS in the
// settings file moves both (the announcements keep their 2/5 of the
// silence), so that a test of a silent station need not sit out 75 s; every
// station of a venue must be given the same value.
struct StationTiming
{
    qint64 announceEveryMs = StationAnnounceEveryMs;
    qint64 goneAfterMs = StationGoneAfterMs;
};
const StationTiming& stationTiming();
// Set once at start, before any desk exists; a value below 5 s is raised to it.
void setStationGoneAfterMs(qint64 goneAfterMs);
// Changes made together (a name typed, several routes set) go out as one.
inline constexpr qint64 StationChangeCoalesceMs = 300;
// At most one answer to newcomers a second, so that a storm of joins never
// makes this station itself exceed the servers' ~10 client events a second.
inline constexpr qint64 StationAnswerSpacingMs = 1'000;
// How often the list of stations says their ages anew.
inline constexpr qint64 StationLinesRefreshMs = 5'000;
// After joining, cards wait this long for the other stations' answers before
// they are decided (see StationsState).
inline constexpr qint64 StationSettleMs = 2'000;
// A card left to another station that does not say it took it within this
// long is looked at again: taken back when that station is gone or cannot
// print, shown as maybe not printed when no one can tell.
inline constexpr qint64 CardTakenWaitMs = 5'000;
// A station that has just taken boards over (their station went silent or
// said it leaves) waits this long for that station's word before printing
// one of their cards: it may still be there.
inline constexpr qint64 TakeoverWaitMs = 3'000;
// How long after a station went its boards count as just taken over.
inline constexpr qint64 TakeoverMemoryMs = 120'000;
// After this station itself stood still (asleep, stopped), what arrived
// meanwhile waits this long for the others' word on who printed it; longer
// than TakeoverWaitMs, so a station deciding about one of this station's
// cards while it slept has said so by then.
inline constexpr qint64 StallSettleMs = 5'000;
// A station that joins again may be back from standing still with cards
// in its socket, which it decides StallSettleMs later: its word on them is
// awaited this long after its join before they are taken back.
inline constexpr qint64 RejoinGraceMs = StallSettleMs + 1'000;
// Acknowledgements go out together: at most one frame this often, each
// naming at most MaxCardsPerTaken cards.
inline constexpr qint64 CardTakenCoalesceMs = 200;
inline constexpr int MaxCardsPerTaken = 64;

// Bounds on what is accepted from the channel: an announcement is a few
// hundred bytes; anything past these is no station of ours.
inline constexpr std::size_t MaxAnnouncementBytes = 8 * 1024;
inline constexpr qsizetype MaxStationIdChars = 64;
inline constexpr qsizetype MaxStationNameChars = 64;
inline constexpr qsizetype MaxStationBoardsChars = 1000;
inline constexpr int MaxStationPrinters = 16;
inline constexpr int MaxOtherStations = 32;

// Why a station announces: "joined" asks every other station to answer at
// once, so a newcomer (or a station back from a long drop) learns of them
// within a second; "leaving" hands its boards over at once.
enum class AnnouncementReason { Joined, Changed, Periodic, Answer, Leaving };
QString reasonName(AnnouncementReason reason);

// One route's printer as the announcing station sees it.
struct PrinterReport
{
    QString name;
    bool ready = false;
    QString problem; // why it cannot print; empty when ready

    bool operator==(const PrinterReport& o) const { return name == o.name && ready == o.ready && problem == o.problem; }
};

struct StationAnnouncement
{
    QString id;
    QString name;
    BoardSet boards;
    std::vector<PrinterReport> printers;
    QString version;
    bool printsEveryCard = false;
    AnnouncementReason reason = AnnouncementReason::Periodic;
    // This run of the station: a random word, and when it joined (ms since
    // the epoch). Two runs with one id are copies of one disk; the later
    // takes a new id.
    QString session;
    qint64 since = 0;

    // The payload: {"id","name","boards","printers":[{"name","ready","problem"}],
    // "version","every_card","reason","session","since"}.
    Json toJson() const;
    // None, with `problem` saying why, for anything that is not such an
    // object within the bounds above.
    static std::optional<StationAnnouncement> fromJson(const Json& data, QString* problem);

    // What the others' view of this station depends on (not the reason).
    bool sameStateAs(const StationAnnouncement& o) const
    {
        return id == o.id && name == o.name && boards == o.boards && printers == o.printers && version == o.version
            && printsEveryCard == o.printsEveryCard;
    }
};

// "client-card-taken": the station `station` took these cards (CardKeys'
// names): it prints them, or holds them for a person.
struct CardsTaken
{
    QString station;
    QStringList cards;

    Json toJson() const;
    static std::optional<CardsTaken> fromJson(const Json& data, QString* problem);
};

// A station as the rule sees it.
struct StationView
{
    QString id;
    BoardSet boards;
    // When it was last heard, on this station's clock (ignored for this
    // station itself, which is always live to itself).
    qint64 heardAtMs = 0;
};

// Heard within stationTiming().goneAfterMs.
bool isStationLive(qint64 heardAtMs, qint64 nowMs);
bool isStationLive(qint64 heardAtMs, qint64 nowMs, qint64 goneAfterMs);

// The id of the station that prints a card for `board`. This station prints
// every card when `printsEveryCard`. Otherwise, among the live stations (this
// one and the others heard within the gone-after time): the smallest id of
// those whose boards name the card's board, so routes that overlap across
// stations never print a card twice; when none does, the smallest id of all
// (the catch-all), so no card is left unprinted.
QString stationForBoard(const BoardKey& board, const StationView& self, bool printsEveryCard,
                        const std::vector<StationView>& others, qint64 nowMs);
