// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/tone.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// One print request as the history keeps it: when and from where it came,
// the game as received, the printer it went to, and what became of it.
struct PrintRecord
{
    enum class Source { Whisper, Sample, Reprint };
    // The print service's first answer. `Interrupted`: there never was one,
    // the station stopped (or was stopped) before the card was sent.
    // `Held`: one of a burst, waiting for a person to say "Print all" or
    // "Discard" (`Discarded`). `Refused`: never sent, the printer's line was
    // full. `Dropped`: the request held no game the station could read.
    // `Elsewhere`: another station of the account prints it (its name in
    // `remark`); "Print here" prints it on this one too.
    enum class Outcome { Pending, Printed, Queued, Failed, Interrupted, Held, Discarded, Refused, Dropped, Elsewhere,
                         // Left to another station that never said it took it.
                         Unconfirmed };

    qint64 id = 0;
    QDateTime arrivedAt;
    Source source = Source::Whisper;
    QString game; // the game object as received, compact JSON
    QString gameName;
    QString printerName;
    QString printerUrl;
    int cupsJobId = 0; // 0: the service gave none
    Outcome outcome = Outcome::Pending;
    QString outcomeText; // the notice the answer gave
    QString jobState; // the job's last state ("completed", "aborted", "unknown" ...); empty until known
    QDateTime jobStateAt;
    // What the card could not show (parts left off, characters boxed); empty
    // when it showed everything.
    QString remark;
    // Who sent a whispered request: the presence user_id the server gave it,
    // and that member's name from the channel's member list (empty if none).
    QString senderId;
    QString senderName;
    // Why the card went to its printer when a board route chose it ("Board
    // 9 → Printer at the bar"); empty when it went to the chosen printer.
    QString route;
    // Sent while the station was not receiving (asleep, its loop stalled)
    // and delivered once it was again: printed, but not when it was asked for.
    bool late = false;

    // The one word the history shows for the entry, and the tone of its
    // chip (as a word: "green", "orange", "red", "blue", "grey").
    QString stateWord() const;
    Tone stateTone() const;
    QString stateColour() const { return Tones::nameOf(stateTone()); }

    // The words an interrupted entry keeps as its answer.
    static QString interruptedText();
    // The words an entry keeps whose job a start found in CUPS.
    static QString foundText();

    static QString sourceName(Source source);
    static std::optional<Source> sourceNamed(const QString& name);
    static QString outcomeName(Outcome outcome);
    static std::optional<Outcome> outcomeNamed(const QString& name);

    // The name of the CUPS job that prints entry `id` ("Card 1234"), so that
    // a start after a kill can find which of its cards CUPS took; "Card"
    // for a card with no entry (no history).
    static QString jobNameFor(qint64 id);
    // The entry a job name stands for; 0 for a name no entry gave.
    static qint64 entryOfJobName(const QString& jobName);

    // As `print-station history --json` writes it.
    nlohmann::ordered_json toJson() const;
};
