#include "realtime/channel_subscription.h"

#include <algorithm>
#include <utility>

namespace {
ChannelSubscription::Handle handleOf(ChannelSubscription::Callback callback)
{
    return std::make_shared<const ChannelSubscription::Callback>(std::move(callback));
}
} // namespace

ChannelSubscription::Handle ChannelSubscription::bind(const QString& exactEventName, Handle handle)
{
    std::vector<Handle>& list = m_callbacks[exactEventName];
    if (std::find(list.begin(), list.end(), handle) == list.end())
        list.push_back(handle);
    return handle;
}

ChannelSubscription::Handle ChannelSubscription::onSubscriptionSucceeded(Callback callback)
{
    return bind(QStringLiteral("pusher:subscription_succeeded"), handleOf(std::move(callback)));
}

ChannelSubscription::Handle ChannelSubscription::onMemberJoined(Callback callback)
{
    return bind(QStringLiteral("pusher:member_added"), handleOf(std::move(callback)));
}

ChannelSubscription::Handle ChannelSubscription::onMemberLeft(Callback callback)
{
    return bind(QStringLiteral("pusher:member_removed"), handleOf(std::move(callback)));
}

ChannelSubscription::Handle ChannelSubscription::bindEvent(const QString& eventName, Callback callback)
{
    return bind(formatEventName(eventName), handleOf(std::move(callback)));
}

ChannelSubscription::Handle ChannelSubscription::bindClientEvent(const QString& name, Callback callback)
{
    return bind(QStringLiteral("client-") + name, handleOf(std::move(callback)));
}

void ChannelSubscription::dispatch(const QString& eventName, const Json& data, const QString& senderId)
{
    auto it = m_callbacks.find(eventName);
    if (it == m_callbacks.end())
        return;
    // A copy: callbacks may register more callbacks.
    const std::vector<Handle> callbacks = it->second;
    // Restored afterwards: a callback may run the loop and see another event.
    const QString outer = std::exchange(m_senderId, senderId);
    for (const Handle& callback : callbacks)
        (*callback)(data);
    m_senderId = outer;
}

bool ChannelSubscription::hasCallbacks(const QString& eventName) const
{
    auto it = m_callbacks.find(eventName);
    return it != m_callbacks.end() && !it->second.empty();
}
