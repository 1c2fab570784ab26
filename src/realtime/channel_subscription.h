#pragma once

#include "realtime/realtime_message.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The handle of one joined channel. Callbacks receive each event's decoded
// data, in order of registration, after the client's own handling.
class ChannelSubscription
{
public:
    using Callback = std::function<void(const Json& data)>;
    // A registration is known by its handle: registering the same handle twice
    // under one event name holds it once.
    using Handle = std::shared_ptr<const Callback>;

    explicit ChannelSubscription(QString name)
        : m_name(std::move(name))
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
    void setTrouble(std::optional<Trouble> trouble) { m_trouble = std::move(trouble); }
    // `senderId`: the user_id the server set on the event; empty when none.
    void dispatch(const QString& eventName, const Json& data, const QString& senderId = {});
    // While a callback runs: the user_id the server set on the event it was
    // given (a client event on a presence channel); empty otherwise.
    const QString& senderId() const { return m_senderId; }
    bool hasCallbacks(const QString& eventName) const;

private:
    QString m_name;
    bool m_subscribed = false;
    std::optional<Trouble> m_trouble;
    QString m_senderId;
    std::map<QString, std::vector<Handle>> m_callbacks;
};
