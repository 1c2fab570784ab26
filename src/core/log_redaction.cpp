// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/log_redaction.h"

#include <QRegularExpression>

// Runs four case-insensitive patterns in turn over a copy of the line; each keeps the label it
// captured and puts RedactedText in place of the value. The patterns are static, so they are built
// once, on the first call.
QString redactSecrets(const QString& line)
{
    // Takes the rest of the line, as scheme and credential are separate words: "Authorization:
    // Basic abc" becomes "Authorization: [hidden]".
    static const QRegularExpression authorization(QStringLiteral("(authorization[\"']?\\s*[:=]\\s*)\\S.*$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral("(bearer\\s+)[^\\s\"',;]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "password":"…", "auth_token": "…", 'token':'…'
    static const QRegularExpression jsonField(
        QStringLiteral("([\"']?[a-z_]*(?:password|token|secret)[\"']?\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|'[^']*')"),
        QRegularExpression::CaseInsensitiveOption);
    // password=…&token=…
    static const QRegularExpression formField(QStringLiteral("(\\b[a-z_]*(?:password|token|secret)=)[^&\\s]+"),
                                              QRegularExpression::CaseInsensitiveOption);

    QString out = line;
    out.replace(authorization, QStringLiteral("\\1") + RedactedText);
    out.replace(bearer, QStringLiteral("\\1") + RedactedText);
    // The match includes the value's quotes, so new ones are written, double even where they were
    // single.
    out.replace(jsonField, QStringLiteral("\\1\"") + RedactedText + QStringLiteral("\""));
    out.replace(formField, QStringLiteral("\\1") + RedactedText);
    return out;
}
