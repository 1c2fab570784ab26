// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/api_response.h"

#include "core/http_body.h"

// Decodes a response body in two steps, bytes to text and then text to JSON, stopping at the first
// that fails.
std::optional<QString> ApiResponse::bodyText(QString* error) const
{
    return decodeHttpBody(contentTypeHeader, bodyData, error);
}

std::optional<Json> ApiResponse::bodyJson(QString* error) const
{
    const std::optional<QString> text = bodyText(error);
    // `error` already holds bodyText's reason, which goes out without the prefix used below.
    if (!text)
        return std::nullopt;
    QString why;
    std::optional<Json> value = parseJsonText(*text, &why);
    if (!value && error)
        *error = QStringLiteral("The answer is ") + why;
    return value;
}
