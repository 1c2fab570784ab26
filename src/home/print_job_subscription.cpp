#include "home/print_job_subscription.h"

#include "core/diagnostics.h"
#include "core/json_text.h"
#include "core/log_categories.h"
#include "realtime/realtime_client.h"

QString accountChannelName(qint64 userId)
{
    return QStringLiteral("user.") + QString::number(userId);
}

QString shortenedText(const QString& text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // Never cut a surrogate pair in half.
    qsizetype cut = maxChars;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("... (%1 characters)").arg(text.size());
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
    if (hooks.requestArrived)
        hooks.requestArrived();
    if (!data.is_object()) {
        Diagnostics::line(lcChannel(), QStringLiteral("Print request dropped: the game is not a JSON object"));
        return;
    }
    Game game;
    try {
        game = Game::fromJson(data);
    } catch (const std::exception& e) {
        Diagnostics::line(lcChannel(), QStringLiteral("Print request dropped: ") + QString::fromUtf8(e.what()));
        return;
    }
    // A name of megabytes would stretch the notice past any window.
    hooks.showBlueNotice(QStringLiteral("Printing game: ") + shortenedText(game.name, MaxNoticeNameChars), 2000);
    hooks.printGame(game, compactJson(data));
}

void subscribePrintJobs(RealtimeClient& client, qint64 userId, PrintJobHooks hooks)
{
    ChannelSubscription& channel = client.subscribePresence(accountChannelName(userId));
    channel.onSubscriptionSucceeded([](const Json& data) {
        Diagnostics::line(lcChannel(),
                          QStringLiteral("Users: ") + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
    });
    channel.onMemberJoined([](const Json& data) {
        Diagnostics::line(lcChannel(),
                          QStringLiteral("User joined: ") + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
    });
    channel.onMemberLeft([](const Json& data) {
        Diagnostics::line(lcChannel(),
                          QStringLiteral("User left: ") + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
    });
    channel.bindEvent(QStringLiteral(".NewPrintJob"), [hooks](const Json& data) {
        Diagnostics::line(
            lcChannel(), QStringLiteral("Event received: ") + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
        if (hooks.isLive())
            hooks.showBlueNotice(QStringLiteral("Received new print job!"), 4000);
    });
    channel.bindClientEvent(QStringLiteral("print-game"), [hooks](const Json& data) {
        // One line in the log, however large the request.
        Diagnostics::line(lcChannel(),
                          QStringLiteral("Print-game whisper received: ")
                              + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
        handlePrintGameWhisper(data, hooks);
    });
}
