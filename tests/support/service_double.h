// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "peer_process.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

// The Node service double (tests/peers/service/server.mjs), started for a
// test on a free loopback port and driven through its control endpoints.
class ServiceDouble
{
public:
    struct Options
    {
        bool https = false;
        QString email = QStringLiteral("demo@brindlecot.test");
        QString password = QStringLiteral("correct horse");
        QString token = QStringLiteral("42|station-test-token");
        int userId = 7;
        QString userName = QStringLiteral("Ada Lovelace");
        int port = 0; // 0: any free port
    };

    struct Request
    {
        QByteArray method;
        QByteArray url;
        QList<QPair<QByteArray, QByteArray>> headers; // as received, in order
        QByteArray body; // exact bytes

        QList<QByteArray> headerNames() const;
        QByteArray header(const QByteArray& name) const; // first, any letter case
    };

    ServiceDouble()
        : ServiceDouble(Options())
    { }
    explicit ServiceDouble(Options options);

    bool started() const { return !m_baseUrl.isEmpty(); }
    QString startError() const { return m_error; }
    QString baseUrl() const { return m_baseUrl; } // e.g. http://127.0.0.1:40123
    const Options& options() const { return m_options; }

    // Replaces the answer of `route` ("POST /api/login"); see server.mjs.
    void override(const QString& route, nlohmann::ordered_json answer);
    void reset();
    QList<Request> requests();

private:
    QByteArray control(const QByteArray& method, const QString& path, const QByteArray& body = {});

    Options m_options;
    PeerProcess m_process;
    QString m_baseUrl;
    QString m_error;
};
