// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/channel_intake.h"

#include "core/json_text.h"
#include "core/log_categories.h"
#include "desk/card_ledger.h"
#include "desk/channel_members.h"
#include "realtime/realtime_client.h"
#include "scorecard/card_text_limit.h"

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

ChannelIntake::ChannelIntake(qint64 userId, const CardLedger& ledger, NoticeQueue& notices, QObject* parent)
    : QObject(parent)
    , m_userId(userId)
    , m_ledger(ledger)
    , m_notices(notices)
{ }

void ChannelIntake::takeWhisper(const Json& data, const QString& senderId, const QString& senderName)
{
    if (m_ended)
        return;
    Q_EMIT requestArrived();
    PrintOrigin origin{PrintRecord::Source::Whisper, QString(), senderId, senderName};
    // Written once, and only up to just past the bound: a request of
    // megabytes costs no more than one at the limit.
    const std::string received = compactJsonUtf8(data, MaxRequestDataBytes + 1);
    origin.received = QString::fromUtf8(received.data(), qsizetype(received.size()));
    const auto drop = [&](const QString& why) {
        qCWarning(lcChannel).noquote() << (QStringLiteral("Print request dropped: ") + why);
        m_ledger.drop(origin, why);
    };
    if (received.size() > MaxRequestDataBytes) {
        drop(QStringLiteral("its data is larger than %1 KiB").arg(MaxRequestDataBytes / 1024));
        return;
    }
    if (!data.is_object()) {
        drop(QStringLiteral("the game is not a JSON object"));
        return;
    }
    Result<Game> game = Game::read(data);
    if (!game) {
        drop(game.error());
        return;
    }
    Game bounded = boundedForCard(*game);
    // Thousands of requests near the 64 KiB bound would otherwise swell the
    // history and the memory of every card on its way by that much each.
    if (origin.received.size() > MaxKeptRequestChars)
        origin.received = compactJson(bounded.toJson());
    Q_EMIT cardArrived(CardRequest{std::move(bounded), std::move(origin)});
}

void ChannelIntake::join(RealtimeClient& client)
{
    if (m_ended)
        return;
    ChannelSubscription& channel = client.subscribePresence(accountChannelName(m_userId));
    // Lives with the connections below, which last as long as the channel.
    auto members = std::make_shared<ChannelMembers>();
    const auto line = [](const QString& what, const Json& data) {
        qCInfo(lcChannel).noquote() << (what + shortenedText(oneLineJson(data), MaxDiagnosticDataChars));
    };
    connect(&channel, &ChannelSubscription::subscriptionSucceeded, this, [members, line](const Json& data) {
        members->reset(data);
        line(QStringLiteral("Users: "), data);
    });
    connect(&channel, &ChannelSubscription::memberJoined, this, [members, line](const Json& data) {
        members->joined(data);
        line(QStringLiteral("User joined: "), data);
    });
    connect(&channel, &ChannelSubscription::memberLeft, this, [members, line](const Json& data) {
        members->left(data);
        line(QStringLiteral("User left: "), data);
    });
    const QString newPrintJob = ChannelSubscription::applicationEventName(QStringLiteral(".NewPrintJob"));
    const QString printGame = ChannelSubscription::clientEventName(QStringLiteral("print-game"));
    connect(&channel, &ChannelSubscription::eventReceived, this,
            [this, members, line, newPrintJob, printGame](const QString& event, const Json& data,
                                                          const QString& sender) {
                if (event == newPrintJob) {
                    line(QStringLiteral("Event received: "), data);
                    if (!m_ended)
                        m_notices.raise(NoticeColour::Blue, QStringLiteral("Received new print job!"), 4000);
                } else if (event == printGame) {
                    // One line in the log, however large the request.
                    line(QStringLiteral("Print-game whisper received: "), data);
                    takeWhisper(data, sender, members->nameOf(sender));
                }
            });
    Q_EMIT channelJoined(client, channel);
}

void ChannelIntake::end()
{
    // What still arrives is written to the log as it comes, but no longer
    // taken for a card or told.
    m_ended = true;
}
