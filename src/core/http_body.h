// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Turning an HTTP response body into text by its Content-Type. Pure: no
// network, no GUI; the API client and the channel authorisation both use it.

struct MediaType
{
    QByteArray type; // lower case, e.g. "application"
    QByteArray subtype; // lower case, e.g. "json"
    // Names lower case, values as sent (quoted strings unescaped), in order.
    std::vector<std::pair<QByteArray, QByteArray>> parameters;

    // The value of the last parameter named `name` (lower case), if any.
    std::optional<QByteArray> parameter(QByteArrayView name) const;
};

// Parses a Content-Type field value: type "/" subtype, then parameters
// separated by ";", each token "=" (token | quoted-string), with optional
// white space around the separators. Fails (with `error`) on anything else.
std::optional<MediaType> parseMediaType(QByteArrayView value, QString* error = nullptr);

enum class BodyCharset { Utf8, Latin1, Ascii };

// The character set a Content-Type selects: no content type counts as
// application/octet-stream; application/json without a charset is UTF-8; a
// charset naming UTF-8, ISO-8859-1 or US-ASCII (registered names and aliases,
// any letter case) selects it; everything else is ISO-8859-1. Fails when the
// content type cannot be parsed.
std::optional<BodyCharset> charsetForContentType(const std::optional<QByteArray>& contentType,
                                                 QString* error = nullptr);

// Strict decoding: an invalid UTF-8 sequence (overlong forms, surrogates and
// code points above U+10FFFF included) or a byte above 127 under US-ASCII
// fails, with the offset of the offending byte in `error`.
std::optional<QString> decodeBytes(BodyCharset charset, const QByteArray& bytes, QString* error = nullptr);

// charsetForContentType followed by decodeBytes.
std::optional<QString> decodeHttpBody(const std::optional<QByteArray>& contentType, const QByteArray& body,
                                      QString* error = nullptr);
