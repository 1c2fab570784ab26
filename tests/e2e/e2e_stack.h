// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "cups_server.h"
#include "node_peer.h"
#include "service_double.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Everything the station talks to, on loopback: the service double with one
// account, soketi (client events on), and a private cupsd with one cups-pdf
// queue; plus a settings file that points the station at them and a place
// for its preferences file.
class E2eStack
{
public:
    static ServiceDouble::Options account();
    static inline const QString Queue = QStringLiteral("BrindlecotRoll");

    E2eStack();

    // Empty when every peer is up; otherwise what failed.
    QString startAll();
    // soketi on `port` (0: a free one); the port is kept for a restart.
    QString startSoketi(int port = 0);
    void killSoketi() { m_soketi.kill(); }

    ServiceDouble& service() { return *m_service; }
    CupsServer& cups() { return m_cups; }
    int soketiPort() const { return m_soketiPort; }

    QString envFile() const { return m_dir.filePath(QStringLiteral("station.env")); }
    QString preferencesFile() const { return m_dir.filePath(QStringLiteral("prefs/preferences.json")); }

    // A pusher-js member of the account's channel, authorised by the double
    // as the web app would be. Waits until it has joined.
    QString startMember(NodePeer& member) const;

    // PRINT_BURST_LIMIT in the settings file startAll() writes.
    int burstLimit = 60;
    // STATION_GONE_AFTER_SECONDS there, when above zero: a test of a silent
    // station waits that long instead of 75 s.
    int stationGoneAfterSeconds = 0;

private:
    QString writeEnv() const;

    QTemporaryDir m_dir;
    std::unique_ptr<ServiceDouble> m_service;
    NodePeer m_soketi;
    CupsServer m_cups;
    int m_soketiPort = 0;
};
