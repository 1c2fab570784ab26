// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/json_text.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What one exchange with the service yields: any status, 4xx and 5xx
// included, is an ordinary response.
struct ApiResponse
{
    int status = 0; // of the final response, after redirects
    std::optional<QByteArray> contentTypeHeader; // absent when the server sent none
    QByteArray bodyData; // after any transfer decoding

    // The body as text by its content type; fails (nullopt, `error` set)
    // when the content type cannot be parsed or the bytes are not valid in
    // the character set it selects.
    std::optional<QString> bodyText(QString* error = nullptr) const;

    // bodyText parsed as JSON; fails on anything parseJson refuses, with
    // `error` saying why ("The answer is not valid JSON: ...").
    std::optional<Json> bodyJson(QString* error = nullptr) const;
};

// The outcome of an exchange: a response, or a failure with its text.
struct ApiResult
{
    enum class Failure {
        None,
        InvalidUrl, // the endpoint text does not form a URL at all
        Exchange, // no host, wrong scheme, DNS, connection, TLS, redirects
        TimedOut, // no whole answer within the client's time limit
    };

    std::optional<ApiResponse> response;
    Failure failure = Failure::None;
    QString error;

    bool ok() const { return response.has_value(); }
    static ApiResult fromResponse(ApiResponse r) { return {std::move(r), Failure::None, {}}; }
    static ApiResult fromFailure(Failure f, QString text) { return {std::nullopt, f, std::move(text)}; }
};
