// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/print_record.h"
#include "scorecard/game.h"

#include <QMetaType>
#include <QString>

// Where a print request came from, and the game as it arrived (compact
// JSON); the history keeps both.
struct PrintOrigin
{
    PrintOrigin(PrintRecord::Source source = PrintRecord::Source::Whisper, QString received = {}, QString senderId = {},
                QString senderName = {})
        : source(source)
        , received(std::move(received))
        , senderId(std::move(senderId))
        , senderName(std::move(senderName))
    { }

    PrintRecord::Source source = PrintRecord::Source::Whisper;
    QString received;
    // A whisper's sender: the presence user_id the server gave it, and the
    // member's name on the channel.
    QString senderId;
    QString senderName;
    // Sent while the station was not receiving (it stood still: asleep,
    // stopped) and delivered after: the history marks the card late.
    bool late = false;
};

// One card on its way from the channel (or a click) to the printer. It
// travels by value from stage to stage; `entry` is its one history entry
// once the ledger has filed it (0 until then), so every later stage brings
// that same entry up to date instead of filing another.
struct CardRequest
{
    Game game;
    PrintOrigin origin;
    quint64 entry = 0;
    // The name every station of the account gives this request (CardKeys);
    // empty until the stations' stage has named it.
    QString key;
};

Q_DECLARE_METATYPE(CardRequest)
