// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "signin/api_response.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

// The client for the service's JSON API: POST /api/login and GET /api/user
// under the base URL, which is joined to each path as plain text.
//
// Each exchange runs on its own QNetworkAccessManager, so nothing (no
// connection, no cookie) is shared with an earlier one, and the connection
// goes away with it. Redirects are followed by our own rules, not Qt's.
// Certificates are always verified.
//
// Every exchange, redirects included, ends within the time limit: a service
// that accepts the connection and never answers (a black hole, a stalled
// proxy) would otherwise leave the caller spinning for ever.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeLimitMs = 30000;

    explicit ApiClient(QString baseUrl, QObject* parent = nullptr);
    ApiClient(QString baseUrl, int timeLimitMs, QObject* parent = nullptr);

    // Applies to exchanges started from now on; must be above zero.
    void setTimeLimitMs(int ms);
    int timeLimitMs() const { return m_timeLimitMs; }

    using Callback = std::function<void(const ApiResult&)>;

    // Both complete later on the event loop, unless `context` has been
    // destroyed by then (the exchange is abandoned with it).
    void postLogin(const QString& email, const QString& password, QObject* context, Callback done);
    void getCurrentUser(const QString& token, QObject* context, Callback done);

    QString baseUrl() const { return m_baseUrl; }
    QString loginUrl() const;
    QString userUrl() const;

    // "BrindlecotPrintStation/<version> (Qt <version>)"
    static QByteArray userAgent();

    // The compact UTF-8 JSON body of a login request.
    static QByteArray loginBody(const QString& email, const QString& password);

    static constexpr int MaxRedirects = 5;

private:
    QString m_baseUrl;
    int m_timeLimitMs = DefaultTimeLimitMs;
};
