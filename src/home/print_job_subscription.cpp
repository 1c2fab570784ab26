/*
 * Listens on the account's presence channel and turns its events into log lines, notices and print
 * requests. subscribePrintJobs connects the handlers, which share one member list so that a
 * whisper's sender can be named. A print-game whisper goes on to handlePrintGameWhisper, which
 * checks that the session is live, then the size, shape and content of the data, and ends in the
 * printGame hook or in a logged drop.
 */
#include "home/print_job_subscription.h"

#include "core/diagnostics.h"
#include "core/json_text.h"
#include "core/log_categories.h"
#include "home/channel_members.h"
#include "realtime/realtime_client.h"

#include <memory>

QString accountChannelName(qint64 userId)
{
    // User 42 gives "user.42".
    return QStringLiteral("user.") + QString::number(userId);
}

QString shortenedText(const QString& text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // Never cut a surrogate pair in half.
    qsizetype cut = maxChars;
    // With maxChars 5 and a high surrogate at index 4, the cut moves back to 4. The count in the
    // suffix is the full length in UTF-16 units, and the suffix comes on top of maxChars.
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
    // Notices with this key can be merged into one; mergedText then words the count instead of the
    // name, so 3 gives "Printing 3 cards…".
    notice.mergeKey = QStringLiteral("printing");
    notice.mergedText = [](int count) { return QStringLiteral("Printing %1 cards…").arg(count); };
    return notice;
}

void handlePrintGameWhisper(const Json& data, const PrintJobHooks& hooks, const QString& senderId,
                            const QString& senderName)
{
    // Once the session is over a whisper is ignored outright: no hook is told and no drop is
    // logged. isLive and printGame are called untested and must be set; requestArrived and
    // requestDropped are optional.
    if (!hooks.isLive())
        return;
    if (hooks.requestArrived)
        hooks.requestArrived();
    PrintOrigin origin{PrintRecord::Source::Whisper, QString(), senderId, senderName, 0};
    // Written once, and only up to just past the bound: a request of
    // megabytes costs no more than one at the limit.
    const std::string received = compactJsonUtf8(data, MaxRequestDataBytes + 1);
    // Filled in before the checks, so a dropped request is reported with the text that arrived.
    origin.received = QString::fromUtf8(received.data(), qsizetype(received.size()));
    const auto drop = [&](const QString& why) {
        Diagnostics::line(lcChannel(), QStringLiteral("Print request dropped: ") + why);
        if (hooks.requestDropped)
            hooks.requestDropped(origin, why);
    };
    // The one byte beyond the bound is what tells the cases apart: data of exactly
    // MaxRequestDataBytes passes, anything longer was written to one more and is dropped. The size
    // is that of the compact form, not of the message as sent.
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
        // The parser's exception ends here and its text becomes the drop reason, so a malformed
        // game does not throw into the channel's signal.
        drop(QString::fromUtf8(e.what()));
        return;
    }
    hooks.printGame(game, origin);
}

void subscribePrintJobs(RealtimeClient& client, qint64 userId, PrintJobHooks hooks)
{
    ChannelSubscription& channel = client.subscribePresence(accountChannelName(userId));
    // Lives with the connections below, which last as long as the channel.
    auto members = std::make_shared<ChannelMembers>();
    const auto line = [](const QString& what, const Json& data) {
        Diagnostics::line(lcChannel(), what + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
    };
    // The channel is both sender and context, so these connections, and the member list they hold,
    // go when it does.
    QObject::connect(&channel, &ChannelSubscription::subscriptionSucceeded, &channel,
                     [members, line](const Json& data) {
                         members->reset(data);
                         line(QStringLiteral("Users: "), data);
                     });
    QObject::connect(&channel, &ChannelSubscription::memberJoined, &channel, [members, line](const Json& data) {
        members->joined(data);
        line(QStringLiteral("User joined: "), data);
    });
    QObject::connect(&channel, &ChannelSubscription::memberLeft, &channel, [members, line](const Json& data) {
        members->left(data);
        line(QStringLiteral("User left: "), data);
    });
    const QString newPrintJob = ChannelSubscription::applicationEventName(QStringLiteral(".NewPrintJob"));
    const QString printGame = ChannelSubscription::clientEventName(QStringLiteral("print-game"));
    // The hooks are copied into this handler, so whatever they capture must stay valid as long as
    // the channel. Other event names fall through without effect.
    QObject::connect(
        &channel, &ChannelSubscription::eventReceived, &channel,
        [hooks, members, line, newPrintJob, printGame](const QString& event, const Json& data, const QString& sender) {
            if (event == newPrintJob) {
                line(QStringLiteral("Event received: "), data);
                // This event only raises a notice; printing starts from the whisper below.
                if (hooks.isLive())
                    hooks.showBlueNotice(QStringLiteral("Received new print job!"), 4000);
            } else if (event == printGame) {
                // One line in the log, however large the request.
                line(QStringLiteral("Print-game whisper received: "), data);
                handlePrintGameWhisper(data, hooks, sender, members->nameOf(sender));
            }
        });
    // Called last, so whoever receives the channel finds the handlers already connected.
    if (hooks.channelMade)
        hooks.channelMade(client, channel);
}
