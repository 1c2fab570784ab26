// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/channel_subscription.h"

// Turns one channel event into one Qt signal: three protocol names have a signal of their own,
// without the sender, and any other name goes unchanged through eventReceived.
void ChannelSubscription::dispatch(const QString& eventName, const Json& data, const QString& senderId)
{
    if (eventName == QLatin1String("pusher:subscription_succeeded"))
        Q_EMIT subscriptionSucceeded(data);
    else if (eventName == QLatin1String("pusher:member_added"))
        Q_EMIT memberJoined(data);
    else if (eventName == QLatin1String("pusher:member_removed"))
        Q_EMIT memberLeft(data);
    else
        Q_EMIT eventReceived(eventName, data, senderId);
}
