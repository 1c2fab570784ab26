// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/network_channel_auth_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

NetworkChannelAuthHttp::NetworkChannelAuthHttp(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{ }

NetworkChannelAuthHttp::~NetworkChannelAuthHttp() = default;

void NetworkChannelAuthHttp::post(const Request& request, std::function<void(const ChannelAuthHttpResponse&)> done)
{
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setTransferTimeout(TransferTimeoutMs);
    // The bearer token is the only credential. A cookie that the endpoint
    // sets for one account must never ride along for the next one after a
    // sign-out, so none is stored and none is sent.
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    QNetworkReply* reply = m_network->post(networkRequest, request.body);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        ChannelAuthHttpResponse response;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP status (even 4xx/5xx, which Qt also flags as errors) means
        // the endpoint answered.
        if (status.isValid()) {
            response.completed = true;
            response.status = status.toInt();
            if (reply->hasRawHeader("Content-Type"))
                response.contentType = reply->rawHeader("Content-Type");
            response.body = reply->readAll();
        } else {
            response.error = reply->errorString();
        }
        done(response);
    });
}
