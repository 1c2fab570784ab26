// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "e2e_stack.h"

#include <QFile>
#include <QRegularExpression>

// startMember() calls this again instead of asking the running double, so the values must be the
// same on each call.
ServiceDouble::Options E2eStack::account()
{
    ServiceDouble::Options o;
    o.email = QStringLiteral("scorer@brindlecot.test");
    o.password = QStringLiteral("oche-171 pass");
    o.token = QStringLiteral("7|e2e-station-token");
    o.userId = 7;
    o.userName = QStringLiteral("Ada Lovelace");
    return o;
}

E2eStack::E2eStack() = default;

// Stops at the first peer that fails and returns its reason. writeEnv() comes last because it
// needs the double's base URL and the port soketi got.
QString E2eStack::startAll()
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    m_service = std::make_unique<ServiceDouble>(account());
    if (!m_service->started())
        return m_service->startError();
    if (QString e = startSoketi(); !e.isEmpty())
        return e;
    // The || adds the queue only once cupsd has started; either failure is read from the same
    // error().
    if (!m_cups.start() || !m_cups.addPdfQueue(Queue, QStringLiteral("Brindlecot roll printer")))
        return m_cups.error();
    return writeEnv();
}

// The port in use lands in m_soketiPort, so passing soketiPort() back after killSoketi() restarts
// at the address already in the settings file.
QString E2eStack::startSoketi(int port)
{
    return startSoketiPeer(m_soketi, port, &m_soketiPort);
}

// Reads burstLimit and stationGoneAfterSeconds at this moment, so a test must set them before
// startAll(); later changes do not reach the file.
QString E2eStack::writeEnv() const
{
    QFile env(envFile());
    if (!env.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + envFile();
    env.write(QStringLiteral("API_BASE_URL=%1\n"
                             "NUXT_PUBLIC_PUSHER_APP_KEY=app-key\n"
                             "NUXT_PUBLIC_PUSHER_HOST=127.0.0.1\n"
                             "NUXT_PUBLIC_PUSHER_PORT=%2\n"
                             "NUXT_PUBLIC_PUSHER_SCHEME=http\n"
                             "NUXT_PUBLIC_PUSHER_APP_CLUSTER=eu\n"
                             "PRINT_BURST_LIMIT=%3\n")
                  .arg(m_service->baseUrl())
                  .arg(m_soketiPort)
                  .arg(burstLimit)
                  .toUtf8());
    // At zero or below the line is left out altogether, leaving the station its own waiting time.
    if (stationGoneAfterSeconds > 0)
        env.write(QStringLiteral("STATION_GONE_AFTER_SECONDS=%1\n").arg(stationGoneAfterSeconds).toUtf8());
    return {};
}

// Needs a successful startAll() first, since it dereferences the double and uses soketi's port.
// With user id 7 the channel is "presence-user.7".
QString E2eStack::startMember(NodePeer& member) const
{
    const QStringList args{QStringLiteral("realtime/member.mjs"),
                           QStringLiteral("--port"),
                           QString::number(m_soketiPort),
                           QStringLiteral("--channel"),
                           QStringLiteral("presence-user.%1").arg(account().userId),
                           QStringLiteral("--auth-url"),
                           m_service->baseUrl() + QStringLiteral("/api/broadcasting/auth"),
                           QStringLiteral("--token"),
                           account().token};
    if (!member.start(args, peersDir()))
        return QStringLiteral("cannot start the pusher-js member");
    // A started process has not yet joined; waiting for its "member ready " line keeps a test from
    // whispering too early.
    if (!member.waitForLine(QRegularExpression(QStringLiteral("^member ready "))).hasMatch())
        return QStringLiteral("the member did not join: ") + member.output();
    return {};
}
