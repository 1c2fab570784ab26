#pragma once

#include "realtime/realtime_message.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The handle of one joined channel. Callbacks receive each event's decoded
// data, in order of registration, after the client's own handling.
class ChannelSubscription {
public:
    using Callback = std::function<void(const Json& data)>;
    // A registration is known by its handle: registering the same handle twice
    // under one event name holds it once.
    using Handle = std::shared_ptr<const Callback>;

    explicit ChannelSubscription(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    bool subscribed() const { return m_subscribed; }

    Handle onSubscriptionSucceeded(Callback callback);
    Handle onMemberJoined(Callback callback);
    Handle onMemberLeft(Callback callback);
    // ".NewPrintJob" binds "NewPrintJob"; "App.Event" binds "App\Event".
    Handle bindEvent(const QString& eventName, Callback callback);
    // The whisper `name` of another member, under "client-" + name.
    Handle bindClientEvent(const QString& name, Callback callback);

    // Registers under the exact event name; returns the handle.
    Handle bind(const QString& exactEventName, Handle handle);

    // Used by the client.
    void setSubscribed(bool subscribed) { m_subscribed = subscribed; }
    void dispatch(const QString& eventName, const Json& data) const;
    bool hasCallbacks(const QString& eventName) const;

private:
    QString m_name;
    bool m_subscribed = false;
    std::map<QString, std::vector<Handle>> m_callbacks;
};
