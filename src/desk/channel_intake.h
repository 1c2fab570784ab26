// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/notice_queue.h"
#include "desk/card_request.h"
#include "realtime/realtime_message.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

class CardLedger;
class ChannelSubscription;
class RealtimeClient;

// The account's channel name: "user." followed by the id in decimal.
QString accountChannelName(qint64 userId);

inline constexpr qsizetype MaxNoticeNameChars = 80;
// The protocol's servers cap a client event at 10 to 100 KB; a game is a few
// hundred bytes. Anything larger is no game, whatever it holds.
inline constexpr std::size_t MaxRequestDataBytes = 64 * 1024;
inline constexpr qsizetype MaxDiagnosticDataChars = 2000;
// A request kept longer than this (in the card's travels and its history
// entry) is kept as the game the card shows: each text cut where no card
// could show more, the members no card reads left out.
inline constexpr qsizetype MaxKeptRequestChars = 8 * 1024;

// `text` cut to `maxChars`, saying how long it was.
QString shortenedText(const QString& text, qsizetype maxChars);

// One faithful line for a decoded value in the diagnostic output.
QString oneLineJson(const Json& value);

// The blue notice for a request about to print; a burst of them waiting
// together reads "Printing 12 cards…".
Notice printingNotice(const QString& gameName);

// Where a card enters: joins presence-user.<id> on each client the
// connection makes, keeps the channel's member list (for the sender's
// name), and turns each "client-print-game" whisper into a card
// (`cardArrived`), or into a dropped entry in the ledger when it holds no
// game the station can read.
class ChannelIntake : public QObject
{
    Q_OBJECT
public:
    ChannelIntake(qint64 userId, const CardLedger& ledger, NoticeQueue& notices, QObject* parent = nullptr);

    // A client was made: its account channel is joined now.
    void join(RealtimeClient& client);
    // The print steps of one "client-print-game" whisper.
    // `senderId`/`senderName`: who sent it, as the server and the member list say.
    void takeWhisper(const Json& data, const QString& senderId = {}, const QString& senderName = {});
    // The session ended: nothing heard on the channels joined counts any more.
    void end();

Q_SIGNALS:
    // A print request reached the station, readable or not.
    void requestArrived();
    // `request.origin.received`: the game object as it arrived, compact JSON;
    // with the sender as the server named it.
    void cardArrived(const CardRequest& request);
    // The account's channel of a new client, for what else travels on it
    // (the stations' announcements).
    void channelJoined(RealtimeClient& client, ChannelSubscription& channel);

private:
    const qint64 m_userId;
    const CardLedger& m_ledger;
    NoticeQueue& m_notices;
    bool m_ended = false;
};
