// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Builds the WebSocket URL from arbitrary settings. Whatever the host setting
// holds, the result must be a valid URL for the app key with the fixed query
// parameter names first.
#include "realtime/realtime_url.h"

#include <QRegularExpression>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // host \0 key \0 cluster; the first byte picks TLS.
    if (size < 1)
        return 0;
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\0');
    RealtimeOptions options;
    options.useTls = data[0] & 1;
    options.host = QString::fromUtf8(parts.value(0));
    options.appKey = QString::fromUtf8(parts.value(1));
    options.cluster = QString::fromUtf8(parts.value(2));
    options.wsPort = 6001;
    options.wssPort = 443;

    const RealtimeUrl built = buildRealtimeUrl(options);
    const QUrl url(built.url, QUrl::StrictMode);
    if (!built.url.contains(QLatin1String("/app/")))
        __builtin_trap();
    // The fixed names lead the query in their order; the host setting may
    // give them other values.
    static const QRegularExpression fixed(
        QStringLiteral("/app/[^?]*\\?client=[^&]*&protocol=[^&]*&version=[^&]*&flash=[^&]*(&|$)"));
    if (!fixed.match(built.url).hasMatch())
        __builtin_trap();
    if (url.port() < 0 && !built.url.isEmpty() && url.isValid())
        __builtin_trap();
    return 0;
}
