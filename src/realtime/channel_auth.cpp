// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/channel_auth.h"

#include "core/http_body.h"
#include "realtime/realtime_url.h"

namespace {

// Text, null (none) or absent (none); anything else is the wrong shape.
bool readOptionalText(const Json& object, const char* key, std::optional<QString>& out)
{
    // On null or absent the output is left untouched, so the caller must pass an empty optional
    // for it to mean none. False is returned only for a wrong type.
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

} // namespace

std::optional<ChannelAuth> ChannelAuth::fromJson(const Json& object, QString* problem)
{
    // Reasons go out through the pointer only when the caller gave one; the empty result alone
    // already signals failure.
    auto fail = [&](const QString& why) -> std::optional<ChannelAuth> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!object.is_object())
        return fail(QStringLiteral("the body is JSON but not an object"));
    // The member must be present but may be null: {} is refused, while {"auth": null} passes and
    // leaves result.auth as constructed.
    auto auth = object.find("auth");
    if (auth == object.end())
        return fail(QStringLiteral("the body has no \"auth\" member"));
    ChannelAuth result;
    if (auth->is_string())
        result.auth = QString::fromStdString(auth->get<std::string>());
    else if (!auth->is_null())
        return fail(QStringLiteral("\"auth\" is not text"));
    // Checks run in order and the first failure gives the reason: {"auth": "a", "channel_data": 5}
    // is refused for channel_data, and shared_secret is not looked at.
    if (!readOptionalText(object, "channel_data", result.channelData))
        return fail(QStringLiteral("\"channel_data\" is not text"));
    if (!readOptionalText(object, "shared_secret", result.sharedSecret))
        return fail(QStringLiteral("\"shared_secret\" is not text"));
    return result;
}

QByteArray channelAuthRequestBody(const QString& channelName, const QString& socketId)
{
    // Each value is encoded on its own before joining, because a raw & or = inside one would read
    // as a boundary between form fields.
    return "channel_name=" + encodeQueryComponent(channelName) + "&socket_id=" + encodeQueryComponent(socketId);
}

std::variant<ChannelAuth, ChannelAuthFailure> interpretChannelAuthResponse(const ChannelAuthHttpResponse& response)
{
    // Completion is tested first, since a request that did not complete has no status or body
    // worth reading.
    if (!response.completed)
        return ChannelAuthFailure{QStringLiteral("the request failed: ") + response.error, 0};
    // Only 200 is accepted, so a 204 fails too. This failure carries the HTTP status; the others
    // carry 0, even when the server answered 200.
    if (response.status != 200)
        return ChannelAuthFailure{QStringLiteral("answered with status %1").arg(response.status), response.status};
    QString decodeError;
    // The content type goes along with the bytes to the decoder, and the JSON step works on the
    // resulting text, not on the raw body.
    const std::optional<QString> text = decodeHttpBody(response.contentType, response.body, &decodeError);
    if (!text)
        return ChannelAuthFailure{QStringLiteral("the body cannot be decoded: ") + decodeError, 0};
    const std::optional<Json> json = parseJsonText(*text);
    if (!json)
        return ChannelAuthFailure{QStringLiteral("the body is not JSON: ") + excerptForDiagnostics(*text), 0};
    QString problem;
    // Each refusal in fromJson passes through its fail helper, so problem is filled whenever auth
    // comes back empty.
    std::optional<ChannelAuth> auth = ChannelAuth::fromJson(*json, &problem);
    if (!auth)
        return ChannelAuthFailure{problem, 0};
    return *auth;
}
