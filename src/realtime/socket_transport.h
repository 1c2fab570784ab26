#pragma once

#include "realtime/realtime_state.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// One WebSocket connection attempt, as the socket layer sees it. The contract
// every implementation keeps:
//  - after open(url), exactly one of `opened` or `failed` is reported, each in
//    a later step of the event loop, never from inside a call;
//  - after `opened`: any number of `textReceived` / `binaryReceived`, then
//    exactly one `closed` (the peer closed, the stream ended, or close() was
//    called);
//  - close() while still opening abandons the attempt and reports nothing
//    more, even if the connection would have opened;
//  - the close frame it sends carries no reason, and as little of a status as
//    the implementation allows (see QWebSocketTransport);
//  - sendPing() while open sends one WebSocket ping control frame; the peer's
//    answer is reported as `pong` and never as a frame;
//  - abort() ends the connection at once, without a closing handshake, and
//    reports nothing more (a route that has gone dead would never complete
//    one);
//  - nothing is reported after `closed` or `failed`, nor after destruction.
// Reports may lead the listener to destroy the transport, so an implementation
// must not touch itself after invoking one.
class SocketTransport
{
public:
    struct Listener
    {
        std::function<void()> opened;
        std::function<void(const QString&)> textReceived;
        std::function<void(const QByteArray&)> binaryReceived;
        std::function<void()> pong;
        // code: none when the connection ended without a close frame status.
        std::function<void(std::optional<int> code, const QString& reason)> closed;
        std::function<void(RealtimeError::Kind kind, const QString& message)> failed;
    };

    virtual ~SocketTransport() = default;

    virtual void setListener(Listener listener) = 0;
    virtual void open(const QUrl& url) = 0;
    // Returns false when the text could not be handed to the connection.
    virtual bool sendText(const QString& text) = 0;
    virtual void close() = 0;
    virtual void sendPing() = 0;
    virtual void abort() = 0;
};

using SocketTransportFactory = std::function<std::unique_ptr<SocketTransport>()>;
