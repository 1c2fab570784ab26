// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "diagnostic_capture.h"
#include "manual_timers.h"
#include "qstring_printer.h"
#include "realtime/realtime_client.h"
#include "scripted_auth_http.h"
#include "scripted_transport.h"

#include <QStringList>

// A client on the scripted network and the scripted authorisation endpoint,
// in virtual time, with every state and error it reports written down.
struct ClientFixture
{
    ManualTimers timers;
    ScriptedNetwork network{timers};
    ScriptedAuthHttp http{timers};
    DiagnosticCapture diagnostics;
    QStringList states;
    std::vector<Json> errors;
    std::unique_ptr<RealtimeClient> client;

    static RealtimeOptions options()
    {
        RealtimeOptions o;
        o.appKey = QStringLiteral("app-key");
        o.host = QStringLiteral("127.0.0.1");
        o.wsPort = o.wssPort = 6001;
        o.cluster = QStringLiteral("eu");
        o.authEndpoint = QStringLiteral("http://127.0.0.1:8000/api/broadcasting/auth");
        o.authHeaders = {{QStringLiteral("Authorization"), QStringLiteral("Bearer secret-token")},
                         {QStringLiteral("x-is-printer"), QStringLiteral("true")}};
        // The middle of the spread: every channel retry waits exactly its base.
        o.jitter = [] { return 0.5; };
        return o;
    }

    // Creates the client and registers the recorders in the same step.
    void create(RealtimeOptions o = options())
    {
        client =
            std::make_unique<RealtimeClient>(std::move(o), RealtimeClient::Services{&timers, network.factory(), &http});
        QObject::connect(client.get(), &RealtimeClient::stateChanged,
                         [this](const RealtimeState& s) { states << s.toString(); });
        QObject::connect(client.get(), &RealtimeClient::protocolError, [this](const Json& e) { errors.push_back(e); });
    }

    ScriptedConnection& conn() { return network.last(); }
    void step() { timers.runDue(); }
    void openLast() { network.openLast(); }
    // Real Pusher servers announce 120 s, the same as the client's own wait.
    void establish(const QString& socketId, int announcedActivityTimeout = 120)
    {
        conn().receive(
            QStringLiteral(
                R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"%1\",\"activity_timeout\":%2}"})")
                .arg(socketId)
                .arg(announcedActivityTimeout));
        step();
    }
    // Created, open and established, with nothing recorded so far.
    void connected(const QString& socketId = QStringLiteral("1.1"))
    {
        create();
        openLast();
        establish(socketId);
        states.clear();
    }
    // The frames the client sent on its last connection.
    QStringList sent() { return conn().sent; }
};
