// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "realtime/realtime_state.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// One WebSocket connection attempt, as the socket layer sees it. The contract
// every implementation keeps:
//  - after open(url), exactly one of `opened` or `failed` is emitted, each in
//    a later step of the event loop, never from inside a call;
//  - after `opened`: any number of `textReceived` / `binaryReceived`, then
//    exactly one `closed` (the peer closed, the stream ended, or close() was
//    called);
//  - close() while still opening abandons the attempt and reports nothing
//    more, even if the connection would have opened;
//  - the close frame it sends carries no reason, and as little of a status as
//    the implementation allows (see QWebSocketTransport);
//  - sendPing() while open sends one WebSocket ping control frame; the peer's
//    answer is emitted as `pong` and never as a frame;
//  - abort() ends the connection at once, without a closing handshake, and
//    reports nothing more (a route that has gone dead would never complete
//    one);
//  - nothing is emitted after `closed` or `failed`, nor after destruction.
// A receiver must not delete the transport from inside one of its signals:
// deleteLater() it.
class SocketTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void open(const QUrl& url) = 0;
    // Returns false when the text could not be handed to the connection.
    virtual bool sendText(const QString& text) = 0;
    virtual void close() = 0;
    virtual void sendPing() = 0;
    virtual void abort() = 0;

Q_SIGNALS:
    void opened();
    void textReceived(const QString& text);
    void binaryReceived(const QByteArray& data);
    void pong();
    // code: none when the connection ended without a close frame status.
    void closed(std::optional<int> code, const QString& reason);
    void failed(RealtimeError::Kind kind, const QString& message);
};

// Makes one transport, owned by `parent`.
using SocketTransportFactory = std::function<SocketTransport*(QObject* parent)>;
