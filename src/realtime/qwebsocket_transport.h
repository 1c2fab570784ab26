// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "realtime/socket_transport.h"

#include <QAbstractSocket>
#include <QPointer>

#include <functional>

class QWebSocket;

// The production transport on QWebSocket: TLS with ordinary certificate
// verification, no subprotocol, no extra headers. It sends WebSocket pings
// only when the socket layer asks (QWebSocket sends none by itself; it
// always answers the server's).
//
// Close frames: QWebSocket always writes a two-byte status into the close
// frames it sends and has no way to leave it out, so the frame that goes out
// when this transport closes is the status 1000 with an empty reason. The
// codes and reasons that the socket layer reports (1006 included) are never
// sent.
class QWebSocketTransport final : public SocketTransport
{
    Q_OBJECT
public:
    // Larger messages make QWebSocket close the connection (1009) instead of
    // buffering without bound.
    static constexpr quint64 MaxIncomingMessageBytes = 16 * 1024 * 1024;

    explicit QWebSocketTransport(QObject* parent = nullptr);
    ~QWebSocketTransport() override;

    void open(const QUrl& url) override;
    bool sendText(const QString& text) override;
    void close() override;
    void sendPing() override;
    void abort() override;

    static SocketTransportFactory factory();

private:
    enum class Phase { Idle, Opening, Open, Closing, Done };

    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void fail(RealtimeError::Kind kind, const QString& message);
    // Reports from a later step, and never after destruction (the queued
    // call has this object as its context): the contract says never from
    // inside a call.
    void later(std::function<void()> report);
    RealtimeError::Kind classify(QAbstractSocket::SocketError error) const;

    // Not a child: it is let go with deleteLater(), as this transport may go
    // while one of its signals is being emitted.
    QWebSocket* m_ws = nullptr;
    Phase m_phase = Phase::Idle;
    bool m_tcpConnected = false;
    bool m_closeFrameSeen = false;
};
