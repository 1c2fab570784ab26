// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "realtime/channel_subscription.h"

#include <QObject>
#include <QString>

// Calls `received` with the data of each `eventName` event on `channel`
// (the exact name, as ChannelSubscription::eventReceived carries it).
template <typename Received>
QMetaObject::Connection onChannelEvent(ChannelSubscription& channel, const QString& eventName, Received received)
{
    return QObject::connect(&channel, &ChannelSubscription::eventReceived, &channel,
                            [eventName, received](const QString& event, const Json& data, const QString&) {
                                if (event == eventName)
                                    received(data);
                            });
}

// Another member's whisper `name` ("print-game").
template <typename Received>
QMetaObject::Connection onWhisper(ChannelSubscription& channel, const QString& name, Received received)
{
    return onChannelEvent(channel, ChannelSubscription::clientEventName(name), received);
}
