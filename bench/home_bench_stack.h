// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

// The real peers of the home-screen benchmarks, on loopback: the service
// double, soketi and a private cupsd with one cups-pdf queue, plus a settings
// file that points the station at them and a stored sign-in. Header only:
// each benchmark is one source file.
#include "bench_peers.h"
#include "cups_server.h"
#include "event_wait.h"
#include "sample_spread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class HomeBenchStack : public RealtimePeers
{
public:
    static constexpr int UserId = 7;

    explicit HomeBenchStack(QString token)
        : m_token(std::move(token))
    { }

    // Empty when every peer is up; otherwise what failed.
    QString start(const QString& queue)
    {
        if (!RealtimePeers::start(m_token, UserId))
            return QStringLiteral("the service double or soketi did not start (why is on standard error)");
        if (!cups.start() || !cups.addPdfQueue(queue))
            return QStringLiteral("cupsd: ") + cups.error();
        const bool written = write(envFile(),
                                   QStringLiteral("API_BASE_URL=%1\nNUXT_PUBLIC_PUSHER_APP_KEY=app-key\n"
                                                  "NUXT_PUBLIC_PUSHER_HOST=127.0.0.1\nNUXT_PUBLIC_PUSHER_PORT=%2\n"
                                                  "NUXT_PUBLIC_PUSHER_SCHEME=http\nNUXT_PUBLIC_PUSHER_APP_CLUSTER=eu\n")
                                       .arg(serviceUrl, soketiPort)
                                       .toUtf8());
        return written ? QString() : QStringLiteral("cannot write ") + envFile();
    }

    // start(), with the sign-in stored in preferencesFile(), as a station
    // finds it after the login screen.
    QString startSignedIn(const QString& queue)
    {
        if (QString error = start(queue); !error.isEmpty())
            return error;
        return storeSignIn(preferencesFile()) ? QString() : QStringLiteral("cannot write ") + preferencesFile();
    }

    // A preferences file that holds a sign-in, as the login screen leaves it.
    bool storeSignIn(const QString& preferencesFile) const
    {
        return write(preferencesFile,
                     QByteArray(R"({"station.auth_token":")") + m_token.toUtf8()
                         + R"(","station.user":"{\"id\":7,\"name\":\"Bench\",\"email\":\"bench@brindlecot.test\"}"})");
    }

    QString envFile() const { return dir.filePath(QStringLiteral("station.env")); }
    QString preferencesFile() const { return dir.filePath(QStringLiteral("data/preferences.json")); }
    QString token() const { return m_token; }

    CupsServer cups;
    QTemporaryDir dir;

private:
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

    QString m_token;
};
