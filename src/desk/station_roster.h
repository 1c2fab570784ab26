// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "printers/board_routes.h"
#include "realtime/realtime_message.h"

#include <QString>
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

// Timing of the announcements, on the station's own clock.
inline constexpr qint64 StationAnnounceEveryMs = 30'000;
// Two announcements missed and a half: a station this long silent is gone
// (crashed, asleep, off the network) and its boards go to the catch-all.
inline constexpr qint64 StationGoneAfterMs = 75'000;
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

    // The payload: {"id","name","boards","printers":[{"name","ready","problem"}],
    // "version","every_card","reason"}.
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

// A station as the rule sees it.
struct StationView
{
    QString id;
    BoardSet boards;
    // When it was last heard, on this station's clock (ignored for this
    // station itself, which is always live to itself).
    qint64 heardAtMs = 0;
};

bool isStationLive(qint64 heardAtMs, qint64 nowMs);

// The id of the station that prints a card for `board`. This station prints
// every card when `printsEveryCard`. Otherwise, among the live stations (this
// one and the others heard within StationGoneAfterMs): the smallest id of
// those whose boards name the card's board, so routes that overlap across
// stations never print a card twice; when none does, the smallest id of all
// (the catch-all), so no card is left unprinted.
QString stationForBoard(const BoardKey& board, const StationView& self, bool printsEveryCard,
                        const std::vector<StationView>& others, qint64 nowMs);
