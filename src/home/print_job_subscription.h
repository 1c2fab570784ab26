#pragma once

#include "realtime/realtime_message.h"
#include "scorecard/game.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class RealtimeClient;

// What the account's channel needs from the home screen.
struct PrintJobHooks
{
    std::function<bool()> isLive;
    std::function<void(const QString& text, qint64 durationMs)> showBlueNotice;
    // `received`: the game object as it arrived, compact JSON.
    std::function<void(const Game& game, const QString& received)> printGame;
    // A print request reached the station (shown as its time on the card).
    std::function<void()> requestArrived;
};

// The account's channel name: "user." followed by the id in decimal.
QString accountChannelName(qint64 userId);

// Joins presence-user.<id> and registers the member-list, joining, leaving,
// "NewPrintJob" and "client-print-game" callbacks.
void subscribePrintJobs(RealtimeClient& client, qint64 userId, PrintJobHooks hooks);

inline constexpr qsizetype MaxNoticeNameChars = 80;
inline constexpr qsizetype MaxDiagnosticDataChars = 2000;

// `text` cut to `maxChars`, saying how long it was.
QString shortenedText(const QString& text, qsizetype maxChars);

// One faithful line for a decoded value in the diagnostic output.
QString oneLineJson(const Json& value);

// The print steps of one "client-print-game" whisper (exposed for tests).
void handlePrintGameWhisper(const Json& data, const PrintJobHooks& hooks);
