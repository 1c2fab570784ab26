#include "home/print_job_subscription.h"

#include "core/diagnostics.h"
#include "core/json_text.h"
#include "core/log_categories.h"
#include "home/channel_members.h"
#include "realtime/realtime_client.h"

#include <memory>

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

Notice printingNotice(const QString& gameName)
{
    Notice notice{NoticeColour::Blue, QStringLiteral("Printing game: ") + shortenedText(gameName, MaxNoticeNameChars),
                  2000};
    notice.mergeKey = QStringLiteral("printing");
    notice.mergedText = [](int count) { return QStringLiteral("Printing %1 cards…").arg(count); };
    return notice;
}

void handlePrintGameWhisper(const Json& data, const PrintJobHooks& hooks, const QString& senderId,
                            const QString& senderName)
{
    if (!hooks.isLive())
        return;
    if (hooks.requestArrived)
        hooks.requestArrived();
    PrintOrigin origin{PrintRecord::Source::Whisper, QString(), senderId, senderName, 0};
    // Written once, and only up to just past the bound: a request of
    // megabytes costs no more than one at the limit.
    const std::string received = compactJsonUtf8(data, MaxRequestDataBytes + 1);
    origin.received = QString::fromUtf8(received.data(), qsizetype(received.size()));
    const auto drop = [&](const QString& why) {
        Diagnostics::line(lcChannel(), QStringLiteral("Print request dropped: ") + why);
        if (hooks.requestDropped)
            hooks.requestDropped(origin, why);
    };
    if (received.size() > MaxRequestDataBytes) {
        drop(QStringLiteral("its data is larger than %1 KiB").arg(MaxRequestDataBytes / 1024));
        return;
    }
    if (!data.is_object()) {
        drop(QStringLiteral("the game is not a JSON object"));
        return;
    }
    Game game;
    try {
        game = Game::fromJson(data);
    } catch (const std::exception& e) {
        drop(QString::fromUtf8(e.what()));
        return;
    }
    hooks.printGame(game, origin);
}

void subscribePrintJobs(RealtimeClient& client, qint64 userId, PrintJobHooks hooks)
{
    ChannelSubscription& channel = client.subscribePresence(accountChannelName(userId));
    // Lives with the callbacks, which the channel keeps for the client's life.
    auto members = std::make_shared<ChannelMembers>();
    channel.onSubscriptionSucceeded([members](const Json& data) {
        members->reset(data);
        Diagnostics::line(lcChannel(),
                          QStringLiteral("Users: ") + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
    });
    channel.onMemberJoined([members](const Json& data) {
        members->joined(data);
        Diagnostics::line(lcChannel(),
                          QStringLiteral("User joined: ") + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
    });
    channel.onMemberLeft([members](const Json& data) {
        members->left(data);
        Diagnostics::line(lcChannel(),
                          QStringLiteral("User left: ") + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
    });
    channel.bindEvent(QStringLiteral(".NewPrintJob"), [hooks](const Json& data) {
        Diagnostics::line(
            lcChannel(), QStringLiteral("Event received: ") + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
        if (hooks.isLive())
            hooks.showBlueNotice(QStringLiteral("Received new print job!"), 4000);
    });
    ChannelSubscription* whispers = &channel;
    channel.bindClientEvent(QStringLiteral("print-game"), [hooks, members, whispers](const Json& data) {
        // One line in the log, however large the request.
        Diagnostics::line(lcChannel(),
                          QStringLiteral("Print-game whisper received: ")
                              + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
        const QString sender = whispers->senderId();
        handlePrintGameWhisper(data, hooks, sender, members->nameOf(sender));
    });
    if (hooks.channelMade)
        hooks.channelMade(client, channel);
}
