// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "realtime/realtime_message.h"

#include <QObject>
#include <QString>

#include <optional>

// One joined channel, as its client keeps it. Its signals carry each event's
// decoded data, after the client's own handling.
class ChannelSubscription : public QObject
{
    Q_OBJECT

public:
    explicit ChannelSubscription(QString name, QObject* parent = nullptr)
        : QObject(parent)
        , m_name(std::move(name))
    { }

    // Why the channel is not joined although the client tried to join it.
    struct Trouble
    {
        QString reason;
        // The HTTP status of a refused authorisation (401 and 403 mean the
        // sign-in itself was refused); 0 when there was none.
        int httpStatus = 0;
        // When the next try is due on the client's clock; -1: none pending
        // (it waits for the next connection).
        qint64 retryAtMs = -1;
    };

    const QString& name() const { return m_name; }
    bool subscribed() const { return m_subscribed; }
    const std::optional<Trouble>& trouble() const { return m_trouble; }

    // The name an application event arrives under: ".NewPrintJob" is
    // "NewPrintJob", "App.Event" is "App\Event" (as Laravel Echo names them).
    static QString applicationEventName(const QString& eventName) { return formatEventName(eventName); }
    // Another member's whisper `name` arrives as "client-" + name.
    static QString clientEventName(const QString& name) { return QStringLiteral("client-") + name; }

    // Used by the client.
    void setSubscribed(bool subscribed) { m_subscribed = subscribed; }
    void setTrouble(std::optional<Trouble> trouble) { m_trouble = std::move(trouble); }
    // `senderId`: the user_id the server set on the event; empty when none.
    void dispatch(const QString& eventName, const Json& data, const QString& senderId = {});

Q_SIGNALS:
    void subscriptionSucceeded(const Json& members);
    void memberJoined(const Json& member);
    void memberLeft(const Json& member);
    // Any other event on the channel, under its exact name. `senderId` is the
    // user_id the server stamped on a client event of a presence channel
    // (the only sender a receiver can trust); empty otherwise.
    void eventReceived(const QString& eventName, const Json& data, const QString& senderId);

private:
    QString m_name;
    bool m_subscribed = false;
    std::optional<Trouble> m_trouble;
};
