#pragma once

#include "core/notice_queue.h"
#include "printers/printer_state.h"
#include "realtime/realtime_message.h"
#include "scorecard/game.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class ChannelSubscription;
class RealtimeClient;

// What the account's channel needs from the home screen.
struct PrintJobHooks
{
    std::function<bool()> isLive;
    std::function<void(const QString& text, qint64 durationMs)> showBlueNotice;
    // `origin.received`: the game object as it arrived, compact JSON; with
    // the sender as the server named it.
    std::function<void(const Game& game, const PrintOrigin& origin)> printGame;
    // A request with no game the station can read: no notice, but a trace
    // (`origin.received` holds what arrived, `why` the reason).
    std::function<void(const PrintOrigin& origin, const QString& why)> requestDropped;
    // A print request reached the station (shown as its time on the card).
    std::function<void()> requestArrived;
    // The account's channel of a new client, for what else travels on it
    // (the stations' announcements); may be empty.
    std::function<void(RealtimeClient& client, ChannelSubscription& channel)> channelMade;
};

// The account's channel name: "user." followed by the id in decimal.
QString accountChannelName(qint64 userId);

// Joins presence-user.<id> and registers the member-list, joining, leaving,
// "NewPrintJob" and "client-print-game" callbacks.
void subscribePrintJobs(RealtimeClient& client, qint64 userId, PrintJobHooks hooks);

inline constexpr qsizetype MaxNoticeNameChars = 80;
// The protocol's servers cap a client event at 10 to 100 KB; a game is a few
// hundred bytes. Anything larger is no game, whatever it holds.
inline constexpr std::size_t MaxRequestDataBytes = 64 * 1024;
inline constexpr qsizetype MaxDiagnosticDataChars = 2000;

// `text` cut to `maxChars`, saying how long it was.
QString shortenedText(const QString& text, qsizetype maxChars);

// One faithful line for a decoded value in the diagnostic output.
QString oneLineJson(const Json& value);

// The blue notice for a request about to print; a burst of them waiting
// together reads "Printing 12 cards…".
Notice printingNotice(const QString& gameName);

// The print steps of one "client-print-game" whisper (exposed for tests).
// `senderId`/`senderName`: who sent it, as the server and the member list say.
void handlePrintGameWhisper(const Json& data, const PrintJobHooks& hooks, const QString& senderId = {},
                            const QString& senderName = {});
