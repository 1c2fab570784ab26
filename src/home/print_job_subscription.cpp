#include "home/print_job_subscription.h"

#include "core/json_text.h"
#include "core/diagnostics.h"
#include "realtime/realtime_client.h"

QString accountChannelName(qint64 userId)
{
    return QStringLiteral("user.") + QString::number(userId);
}

QString oneLineJson(const Json& value)
{
    // Invalid UTF-8 cannot reach here (the decoder rejects it), but a log
    // line must never throw.
    return compactJson(value);
}

void handlePrintGameWhisper(const Json& data, const PrintJobHooks& hooks)
{
    if (!hooks.isLive())
        return;
    if (!data.is_object()) {
        Diagnostics::line(QStringLiteral("Print request dropped: the game is not a JSON object"));
        return;
    }
    Game game;
    try {
        game = Game::fromJson(data);
    } catch (const std::exception& e) {
        Diagnostics::line(QStringLiteral("Print request dropped: ") + QString::fromUtf8(e.what()));
        return;
    }
    hooks.showBlueNotice(QStringLiteral("Printing game: ") + game.name, 2000);
    hooks.printGame(game);
}

void subscribePrintJobs(RealtimeClient& client, qint64 userId, PrintJobHooks hooks)
{
    ChannelSubscription& channel = client.subscribePresence(accountChannelName(userId));
    channel.onSubscriptionSucceeded([](const Json& data) {
        Diagnostics::line(QStringLiteral("Users: ") + oneLineJson(data));
    });
    channel.onMemberJoined([](const Json& data) {
        Diagnostics::line(QStringLiteral("User joined: ") + oneLineJson(data));
    });
    channel.onMemberLeft([](const Json& data) {
        Diagnostics::line(QStringLiteral("User left: ") + oneLineJson(data));
    });
    channel.bindEvent(QStringLiteral(".NewPrintJob"), [hooks](const Json& data) {
        Diagnostics::line(QStringLiteral("Event received: ") + oneLineJson(data));
        if (hooks.isLive())
            hooks.showBlueNotice(QStringLiteral("Received new print job!"), 4000);
    });
    channel.bindClientEvent(QStringLiteral("print-game"), [hooks](const Json& data) {
        Diagnostics::line(QStringLiteral("Print-game whisper received: ") + oneLineJson(data));
        handlePrintGameWhisper(data, hooks);
    });
}
