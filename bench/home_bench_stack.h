#pragma once

// The real peers of the home-screen benchmarks, on loopback: the service
// double, soketi and a private cupsd with one cups-pdf queue, plus a settings
// file that points the station at them and a stored sign-in. Header only:
// each benchmark is one source file.
#include "event_wait.h"
#include "node_peer.h"
#include "cups_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

// Milliseconds on the wall clock, comparable with pusher-js's
// performance.timeOrigin + performance.now() in another process.
inline double wallClockMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

class HomeBenchStack {
public:
    static constexpr int UserId = 7;

    explicit HomeBenchStack(QString token) : m_token(std::move(token)) {}

    // Empty when every peer is up; otherwise what failed.
    QString start(const QString& queue)
    {
        const QString peers = peersDir();
        if (!service.start({"service/server.mjs", "--port", "0", "--token", m_token, "--user-id", QString::number(UserId)},
                           peers))
            return QStringLiteral("cannot start the service double");
        const auto s = service.waitForLine(QRegularExpression("service-double listening (\\S+)"));
        if (!s.hasMatch())
            return QStringLiteral("the service double did not start: ") + service.output();
        serviceUrl = s.captured(1);
        if (!soketi.start({"realtime/soketi.mjs"}, peers))
            return QStringLiteral("cannot start soketi");
        const auto k = soketi.waitForLine(QRegularExpression("^soketi ready (\\d+)$"), 30000);
        if (!k.hasMatch())
            return QStringLiteral("soketi did not start: ") + soketi.output();
        soketiPort = k.captured(1);
        if (!cups.start() || !cups.addPdfQueue(queue))
            return QStringLiteral("cupsd: ") + cups.error();
        const bool written = write(envFile(), QStringLiteral("API_BASE_URL=%1\nNUXT_PUBLIC_PUSHER_APP_KEY=app-key\n"
                                                             "NUXT_PUBLIC_PUSHER_HOST=127.0.0.1\nNUXT_PUBLIC_PUSHER_PORT=%2\n"
                                                             "NUXT_PUBLIC_PUSHER_SCHEME=http\nNUXT_PUBLIC_PUSHER_APP_CLUSTER=eu\n")
                                                  .arg(serviceUrl, soketiPort)
                                                  .toUtf8());
        return written ? QString() : QStringLiteral("cannot write ") + envFile();
    }

    // A preferences file that holds a sign-in, as the login screen leaves it.
    bool storeSignIn(const QString& preferencesFile) const
    {
        return write(preferencesFile, QByteArray(R"({"station.auth_token":")") + m_token.toUtf8() +
                                          R"(","station.user":"{\"id\":7,\"name\":\"Bench\",\"email\":\"bench@brindlecot.test\"}"})");
    }

    QString envFile() const { return dir.filePath(QStringLiteral("station.env")); }
    QString token() const { return m_token; }
    QString peersDir() const { return QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../tests/peers")); }

    NodePeer service, soketi;
    CupsServer cups;
    QTemporaryDir dir;
    QString serviceUrl, soketiPort;

private:
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    QString m_token;
};
