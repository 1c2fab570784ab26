// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "event_wait.h"
#include "platform/qt_timers.h"
#include "realtime/qwebsocket_transport.h"
#include "realtime/realtime_socket.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace {

// A RealtimeSocket on QWebSocket with real timers, recording what it delivers.
struct LiveSocket
{
    // Declared before the socket and so destroyed after it: the socket holds on to these timers,
    // and its signals write to the two lists below.
    QtTimers timers;
    QStringList states;
    QStringList frames;
    std::unique_ptr<RealtimeSocket> socket;

    explicit LiveSocket(const QString& url, qint64 openingLimitMs = RealtimeSocket::DefaultOpeningLimitMs)
    {
        // The handlers can be connected only once the socket exists. The tests still see
        // "connecting" as the first state, so that state is reported after the constructor has
        // returned.
        socket = std::make_unique<RealtimeSocket>(QUrl(url), timers, QWebSocketTransport::factory(), openingLimitMs);
        QObject::connect(socket.get(), &RealtimeSocket::stateChanged,
                         [this](const RealtimeState& s) { states << s.toString(); });
        QObject::connect(socket.get(), &RealtimeSocket::frameReceived, [this](const IncomingFrame& f) {
            frames << (f.isText ? f.text : QStringLiteral("<binary>"));
        });
    }
    // The count is a total since construction, not since the last call: after two states, waiting
    // for five means three more. More than asked for also satisfies it.
    bool waitForStates(int count, int timeoutMs = 10000)
    {
        return waitUntil([&] { return states.size() >= count; }, timeoutMs);
    }
};

// A WebSocket server in this process; each accepted connection is kept.
struct Server
{
    // In the order of acceptance, and ended connections stay in the list: after a reconnect, index
    // 0 is the old connection and index 1 the live one.
    QList<QWebSocket*> connections;
    // One entry for each connection that has ended, in the order of ending, in step with the
    // reasons below.
    QList<int> closeCodesSeen;
    QStringList closeReasonsSeen;
    // Last, so that it goes first: its connections, deleted with it, still
    // report their end to the lists above.
    QWebSocketServer server;

    explicit Server(QWebSocketServer::SslMode mode = QWebSocketServer::NonSecureMode)
        : server(QStringLiteral("test"), mode)
    {
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QWebSocket* ws = server.nextPendingConnection()) {
                // The server hands its connections over; owned by it, they
                // end with it.
                ws->setParent(&server);
                connections << ws;
                QObject::connect(ws, &QWebSocket::disconnected, [this, ws] {
                    closeCodesSeen << int(ws->closeCode());
                    closeReasonsSeen << ws->closeReason();
                });
            }
        });
    }
    // Port 0 lets the system choose a free port, so that tests running side by side do not
    // collide. url() is of use only after this has succeeded.
    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1/app/key").arg(server.serverPort()); }
};

} // namespace

TEST(RealtimeSocketOnARealServer, CloseCodesAndReasonsReachTheStates)
{
    struct Case
    {
        int code;
        QString reason;
        QString expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {4001, QStringLiteral("maintenance"), QStringLiteral("disconnected(4001,\"maintenance\")")},
        {1000, QString(), QStringLiteral("disconnected(1000,\"\")")},
        {4200, QStringLiteral("Zoë says bye"), QStringLiteral("disconnected(4200,\"Zoë says bye\")")},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh server and client for each case, so that the lists start empty and the
        // connection is at index 0. The client, declared later, is destroyed first.
        Server server;
        ASSERT_TRUE(server.listen());
        LiveSocket live(server.url());
        // The two states are "connecting" and "connected"; only then is there a connection to send
        // on.
        ASSERT_TRUE(live.waitForStates(2)) << live.states.join(", ").toStdString();
        ASSERT_EQ(server.connections.size(), 1);
        server.connections[0]->sendTextMessage(QStringLiteral("{\"event\":\"hello\"}"));
        // The length is given because the data starts with a zero byte; measured as a C string it
        // would be empty.
        server.connections[0]->sendBinaryMessage(QByteArray("\x00\x01", 2));
        // Both frames must have arrived before the server closes, so that the later check of
        // frames does not depend on timing.
        ASSERT_TRUE(waitUntil([&] { return live.frames.size() == 2; }));
        server.connections[0]->close(QWebSocketProtocol::CloseCode(c.code), c.reason);
        // The server is still there, so the recovery's first try succeeds.
        ASSERT_TRUE(live.waitForStates(5)) << live.states.join(", ").toStdString();
        EXPECT_EQ(live.states, QStringList({"connecting", "connected", c.expected, "reconnecting", "reconnected"}));
        EXPECT_EQ(live.frames, QStringList({"{\"event\":\"hello\"}", "<binary>"}));
    }
}

TEST(RealtimeSocketOnARealServer, ADroppedStreamIsAnAbnormalClosureAndOurCloseCarriesNoReason)
{
    Server server;
    ASSERT_TRUE(server.listen());
    LiveSocket live(server.url());
    ASSERT_TRUE(live.waitForStates(2));
    // Cuts the TCP connection without a close frame. The client therefore receives no status and
    // reports 1006, the code reserved for exactly that and never sent on the wire.
    server.connections[0]->abort();
    ASSERT_TRUE(live.waitForStates(5)) << live.states.join(", ").toStdString();
    EXPECT_EQ(live.states[2], "disconnected(1006,\"\")");
    EXPECT_EQ(live.states[4], "reconnected");

    // What goes out when we close: QWebSocket cannot leave the status out,
    // so the server sees 1000 and no reason; our states report the reason
    // given to close() and no code.
    ASSERT_EQ(server.connections.size(), 2);
    // No code is passed, which the state shows as "-" in place of a number.
    live.socket->close(std::nullopt, QStringLiteral("Activity timeout"));
    ASSERT_TRUE(live.waitForStates(7)) << live.states.join(", ").toStdString();
    EXPECT_EQ(live.states.mid(5), QStringList({"disconnecting", "disconnected(-,\"Activity timeout\")"}));
    // The server learns of the end on its own side of the connection, possibly later than the
    // client reports its state, so this needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return server.closeCodesSeen.size() == 2; }));
    // Entry 0 belongs to the aborted connection; entry 1 is the one opened by the recovery.
    EXPECT_EQ(server.closeCodesSeen[1], 1000);
    EXPECT_EQ(server.closeReasonsSeen[1], QString());
}

TEST(RealtimeSocketOnARealServer, AServerThatNeverCompletesTheHandshakeHitsTheOpeningLimit)
{
    // A plain TCP server: the connection is accepted, but the WebSocket upgrade is never answered,
    // so only the opening limit can end the attempt.
    QTcpServer silent;
    QList<QTcpSocket*> accepted;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            accepted << s; // and says nothing
    });
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // 700 ms in place of the default keeps the test short.
    LiveSocket live(QStringLiteral("ws://127.0.0.1:%1/app/key").arg(silent.serverPort()), 700);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(live.waitForStates(3, 10000)) << live.states.join(", ").toStdString();
    // The clock starts a little after the socket was created and timers are not exact, so 50 of
    // the 700 ms are given away. The point is that the failure did not come at once.
    EXPECT_GE(clock.elapsed(), 650);
    EXPECT_EQ(live.states, QStringList({"connecting", "disconnected(-,-,error:opening timeout)", "reconnecting"}));
    EXPECT_GE(accepted.size(), 1);
    // Closing during the recovery ends it, and the last state carries the code and reason passed
    // here.
    live.socket->close(1006, QStringLiteral("the opening did not complete"));
    ASSERT_TRUE(live.waitForStates(4));
    EXPECT_EQ(live.states.last(), "disconnected(1006,\"the opening did not complete\")");
}

TEST(RealtimeSocketOnARealServer, OpeningFailuresAreClassified)
{
    // Refused: a port that nobody listens on.
    quint16 closedPort;
    {
        // Borrows a free port from the system and gives it up at the end of the block, which
        // leaves a port number with no listener behind it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // Upgrade refused: an HTTP server that answers 403.
    QTcpServer http;
    QObject::connect(&http, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = http.nextPendingConnection()) {
            // The socket is also the context object, so the handler disappears together with it.
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                // Closes only after the pending bytes are written, so the client does get the 403.
                s->disconnectFromHost();
            });
        }
    });
    ASSERT_TRUE(http.listen(QHostAddress::LocalHost, 0));

    // Each address is paired with the error kind expected in the state. Names under .invalid are
    // reserved and never resolve, so the second case needs no network.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("ws://127.0.0.1:%1/app/key").arg(closedPort), "connection refused"},
        {QStringLiteral("ws://name-that-does-not-resolve.invalid:6001/app/key"), "host not found"},
        {QStringLiteral("ws://127.0.0.1:%1/app/key").arg(http.serverPort()), "upgrade refused"},
    };
    for (const auto& [url, kind] : cases) {
        LiveSocket live(url);
        // The third state is "reconnecting", as these failures are retried as well. The long limit
        // allows for a slow name lookup.
        ASSERT_TRUE(live.waitForStates(3, 20000)) << url.toStdString();
        EXPECT_EQ(live.states[1], "disconnected(-,-,error:" + kind + ")") << url.toStdString();
        live.socket->close(1006, QStringLiteral("done"));
        ASSERT_TRUE(live.waitForStates(4));
    }
}

TEST(RealtimeSocketOnARealServer, ASelfSignedCertificateFailsVerification)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString key = dir.filePath("key.pem"), cert = dir.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    Server server(QWebSocketServer::SecureMode);
    QFile certFile(cert), keyFile(key);
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
    // The peer of the server is the client, which is not asked for a certificate. The client's own
    // check, the one under test, is not affected.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server.server.setSslConfiguration(tls);
    ASSERT_TRUE(server.listen());

    // Built by hand because url() gives a ws address, and TLS needs wss.
    LiveSocket live(QStringLiteral("wss://127.0.0.1:%1/app/key").arg(server.server.serverPort()));
    ASSERT_TRUE(live.waitForStates(3, 20000)) << live.states.join(", ").toStdString();
    EXPECT_EQ(live.states[1], "disconnected(-,-,error:tls)");
    // The server announces a connection only after the WebSocket handshake, so an empty list shows
    // that the client gave up before that.
    EXPECT_TRUE(server.connections.isEmpty()) << "nothing got through";
    live.socket->close(1006, QStringLiteral("tls"));
    ASSERT_TRUE(live.waitForStates(4));
}
