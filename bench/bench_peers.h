// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

// Starting the node peers (the service double, soketi, relays, pusher-js
// members) the way every benchmark does: from tests/peers, waiting for the
// peer's ready line.
#include "node_peer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>

inline QString benchPeersDir()
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../tests/peers"));
}

// Starts `peer` and waits for a line matching `readyPattern`; its first
// capture (a port, a URL) goes to `captured`. What went wrong, with the
// peer's output, goes to standard error.
inline bool startPeer(NodePeer& peer, const QStringList& args, const QString& readyPattern, QString* captured = nullptr)
{
    if (!peer.start(args, benchPeersDir())) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(args.value(0)));
        return false;
    }
    const auto m = peer.waitForLine(QRegularExpression(readyPattern), 30000);
    if (!m.hasMatch()) {
        std::fprintf(stderr, "%s did not start:\n%s\n", qPrintable(args.value(0)), qPrintable(peer.output()));
        return false;
    }
    if (captured)
        *captured = m.captured(1);
    return true;
}

// The service double (one account, `token`) and soketi, both on loopback.
struct RealtimePeers
{
    NodePeer service, soketi;
    QString serviceUrl, soketiPort;

    bool start(const QString& token, int userId)
    {
        return startPeer(service,
                         {"service/server.mjs", "--port", "0", "--token", token, "--user-id", QString::number(userId)},
                         QStringLiteral("service-double listening (\\S+)"), &serviceUrl)
            && startPeer(soketi, {"realtime/soketi.mjs"}, QStringLiteral("^soketi ready (\\d+)$"), &soketiPort);
    }
    QString authUrl() const { return serviceUrl + QStringLiteral("/api/broadcasting/auth"); }
};
