// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/qwebsocket_transport.h"

#include <QMetaObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QWebSocket>

QWebSocketTransport::QWebSocketTransport(QObject* parent)
    : SocketTransport(parent)
    , m_ws(new QWebSocket)
{
    m_ws->setMaxAllowedIncomingMessageSize(MaxIncomingMessageBytes);

    QObject::connect(m_ws, &QWebSocket::connected, m_ws, [this] {
        if (m_phase != Phase::Opening)
            return;
        m_phase = Phase::Open;
        Q_EMIT opened();
    });
    QObject::connect(m_ws, &QWebSocket::textMessageReceived, m_ws, [this](const QString& text) {
        if (m_phase == Phase::Open)
            Q_EMIT textReceived(text);
    });
    QObject::connect(m_ws, &QWebSocket::binaryMessageReceived, m_ws, [this](const QByteArray& data) {
        if (m_phase == Phase::Open)
            Q_EMIT binaryReceived(data);
    });
    QObject::connect(m_ws, &QWebSocket::pong, m_ws, [this] {
        if (m_phase == Phase::Open)
            Q_EMIT pong();
    });
    // Emitted both when we close and when the server's close frame arrives;
    // either way the code and reason that QWebSocket then holds are real.
    QObject::connect(m_ws, &QWebSocket::aboutToClose, m_ws, [this] { m_closeFrameSeen = true; });
    QObject::connect(m_ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), m_ws,
                     [this](QAbstractSocket::SocketError error) { onError(error); });
    QObject::connect(m_ws, &QWebSocket::disconnected, m_ws, [this] { onDisconnected(); });
}

QWebSocketTransport::~QWebSocketTransport()
{
    QObject::disconnect(m_ws, nullptr, nullptr, nullptr);
    if (m_ws->state() != QAbstractSocket::UnconnectedState)
        m_ws->abort();
    // We may be inside one of its signals.
    m_ws->deleteLater();
}

SocketTransportFactory QWebSocketTransport::factory()
{
    return [](QObject* parent) { return new QWebSocketTransport(parent); };
}

void QWebSocketTransport::open(const QUrl& url)
{
    m_phase = Phase::Opening;
    m_ws->open(QNetworkRequest(url));
    // The TCP (or TLS) socket is QWebSocket's child once open() has run; its
    // own `connected` tells a refused upgrade from a refused connection.
    for (QTcpSocket* tcp : m_ws->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
        QObject::connect(tcp, &QTcpSocket::connected, m_ws, [this] { m_tcpConnected = true; });
}

bool QWebSocketTransport::sendText(const QString& text)
{
    if (m_phase != Phase::Open)
        return false;
    return m_ws->sendTextMessage(text) >= 0;
}

void QWebSocketTransport::close()
{
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Opening:
        // Abandon the attempt without a report.
        m_phase = Phase::Done;
        m_ws->abort();
        return;
    case Phase::Open:
        m_phase = Phase::Closing;
        m_ws->close();
        return;
    case Phase::Closing:
    case Phase::Done: return;
    }
}

void QWebSocketTransport::sendPing()
{
    if (m_phase == Phase::Open)
        m_ws->ping();
}

void QWebSocketTransport::abort()
{
    if (m_phase == Phase::Done)
        return;
    m_phase = Phase::Done;
    m_ws->abort();
}

RealtimeError::Kind QWebSocketTransport::classify(QAbstractSocket::SocketError error) const
{
    using K = RealtimeError::Kind;
    switch (error) {
    case QAbstractSocket::HostNotFoundError: return K::HostNotFound;
    case QAbstractSocket::ConnectionRefusedError:
        // QWebSocket reports a refused upgrade (an HTTP answer other than
        // 101) and an unusable URL with this same code.
        if (m_tcpConnected)
            return K::UpgradeRefused;
        return m_ws->error() == QAbstractSocket::ConnectionRefusedError ? K::ConnectionRefused : K::Other;
    case QAbstractSocket::RemoteHostClosedError: return K::ConnectionReset;
    case QAbstractSocket::NetworkError: return K::NetworkUnreachable;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return K::Tls;
    default: return K::Other;
    }
}

void QWebSocketTransport::onError(QAbstractSocket::SocketError error)
{
    if (m_phase != Phase::Opening)
        return; // an open connection's end is reported by `disconnected`
    fail(classify(error), m_ws->errorString());
}

void QWebSocketTransport::onDisconnected()
{
    if (m_phase == Phase::Opening) {
        // QWebSocket may report the end before (or instead of) the error; the
        // underlying socket still holds the cause.
        const QAbstractSocket::SocketError cause = m_ws->error();
        if (cause != QAbstractSocket::UnknownSocketError)
            fail(classify(cause), m_ws->errorString());
        else
            fail(m_tcpConnected ? RealtimeError::Kind::ConnectionReset : RealtimeError::Kind::Other,
                 m_ws->errorString().isEmpty() ? QStringLiteral("connection closed during the opening")
                                               : m_ws->errorString());
        return;
    }
    if (m_phase != Phase::Open && m_phase != Phase::Closing)
        return;
    m_phase = Phase::Done;
    std::optional<int> code;
    QString reason;
    if (m_closeFrameSeen) {
        code = int(m_ws->closeCode());
        reason = m_ws->closeReason();
    } else {
        code = int(QWebSocketProtocol::CloseCodeAbnormalDisconnection);
    }
    // QWebSocket may say `disconnected` from inside close().
    later([this, code, reason] { Q_EMIT closed(code, reason); });
}

void QWebSocketTransport::fail(RealtimeError::Kind kind, const QString& message)
{
    m_phase = Phase::Done;
    // QWebSocket reports some failures from inside open().
    later([this, kind, message] { Q_EMIT failed(kind, message); });
}

void QWebSocketTransport::later(std::function<void()> report)
{
    QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
}
