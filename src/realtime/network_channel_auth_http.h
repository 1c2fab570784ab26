// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "realtime/channel_auth_http.h"

#include <QObject>

class QNetworkAccessManager;

// The production authorisation transport on QNetworkAccessManager: TLS with
// ordinary verification, redirects not followed (a redirect is an answer
// other than 200, and the bearer token never travels to another place).
class NetworkChannelAuthHttp final : public QObject, public ChannelAuthHttp
{
    Q_OBJECT
public:
    static constexpr int TransferTimeoutMs = 30000;

    explicit NetworkChannelAuthHttp(QObject* parent = nullptr);
    ~NetworkChannelAuthHttp() override;

    void post(const Request& request, std::function<void(const ChannelAuthHttpResponse&)> done) override;

private:
    QNetworkAccessManager* m_network;
};
