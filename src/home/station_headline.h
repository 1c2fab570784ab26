// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/tone.h"

#include <QString>

class StationStatus;

// The station's state as it is told outside the window (the tray's tooltip,
// a desktop notification): one word in capitals, its tone, and one sentence
// of the station's own. Never the band's detail: that may carry a server's or
// a printer's words, which have no place in a notification that anyone near
// the screen can read, on a lock screen too.
struct StationHeadline
{
    QString word; // "READY", "NOT RECEIVING" ...
    Tone tone = Tone::Red;
    QString hint; // what it means for cards sent now

    bool ready() const { return word == ReadyWord; }
    bool operator==(const StationHeadline&) const = default;

    static inline const QString ReadyWord = QStringLiteral("READY");
};

// The headline of the band's line: `text` is what the band says, `tone` its
// colour. The one place that reads the band, so that what is told outside
// follows what the band says.
StationHeadline headlineFor(Tone tone, const QString& text);
StationHeadline headlineOf(const StationStatus& status);
