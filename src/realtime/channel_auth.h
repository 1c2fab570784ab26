// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "realtime/realtime_message.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// The answer of the channel authorisation endpoint.
struct ChannelAuth
{
    QString auth; // a null "auth" counts as empty text
    std::optional<QString> channelData; // the signed member data, sent on unchanged
    std::optional<QString> sharedSecret; // encrypted channels only; unused

    // Fails (with `problem`) for an object without "auth" or with members of
    // the wrong type.
    static std::optional<ChannelAuth> fromJson(const Json& object, QString* problem = nullptr);
};

// channel_name=...&socket_id=..., form-encoded as UTF-8.
QByteArray channelAuthRequestBody(const QString& channelName, const QString& socketId);

// What the endpoint answered, as the HTTP layer saw it.
struct ChannelAuthHttpResponse
{
    bool completed = false; // false: the request itself failed (see `error`)
    int status = 0;
    std::optional<QByteArray> contentType;
    QByteArray body;
    QString error;
};

// The outcome of one authorisation: the ChannelAuth, or why there is none.
struct ChannelAuthFailure
{
    QString reason; // for the diagnostic line
    int status = 0; // set when the endpoint answered with a status other than 200
};
std::variant<ChannelAuth, ChannelAuthFailure> interpretChannelAuthResponse(const ChannelAuthHttpResponse& response);
