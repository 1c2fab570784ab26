// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/cleartext_warnings.h"

#include "core/settings.h"

#include <QUrl>

// Finds the settings that would send data unencrypted and words a warning for each.
// cleartextWarnings checks the live connection first and then the API address through
// apiCleartextWarning; both use isLoopbackHost to leave out connections that stay on this machine.
bool isLoopbackHost(const QString& host)
{
    QString h = host.trimmed().toLower();
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    // A fully qualified name may end in a dot, so "localhost." counts as "localhost".
    if (h.endsWith(QLatin1Char('.')))
        h.chop(1);
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    if (h == QLatin1String("::1") || h == QLatin1String("0:0:0:0:0:0:0:1"))
        return true;
    const QStringList parts = h.split(QLatin1Char('.'));
    // The full four-part form is required: "127.1" is not taken as loopback and so still gets a
    // warning.
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        // toInt accepts a leading plus sign, so "127.0.0.+1" has to be turned down separately.
        if (!ok || n < 0 || n > 255 || part.startsWith(QLatin1Char('+')))
            return false;
    }
    return true;
}

QStringList cleartextWarnings(const Settings& settings)
{
    QStringList warnings;
    const QString scheme = settings.pusherScheme();
    const QString writeHttps = QStringLiteral("; write \"https\" for TLS");
    const bool meantTls = !settings.useTls()
        && (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            || scheme.compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0);
    // Tested before the host, so a scheme of "HTTPS" or "wss" without TLS is reported even for a
    // loopback host.
    if (meantTls) {
        warnings << QStringLiteral("Not encrypted: NUXT_PUBLIC_PUSHER_SCHEME is \"%1\"").arg(scheme) + writeHttps;
    } else if (!settings.useTls() && !isLoopbackHost(settings.pusherHost())) {
        warnings << QStringLiteral(
                        "Not encrypted: the live connection to %1 is plain (NUXT_PUBLIC_PUSHER_SCHEME is \"%2\")")
                        .arg(settings.pusherHost(), scheme)
                + writeHttps;
    }
    if (const QString api = apiCleartextWarning(settings.apiBaseUrl()); !api.isEmpty())
        warnings << api;
    return warnings;
}

QString apiCleartextWarning(const QString& apiBaseUrl)
{
    const QUrl api(apiBaseUrl);
    // An empty address has no scheme and gives no warning.
    if (api.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || isLoopbackHost(api.host()))
        return QString();
    return QStringLiteral("Not encrypted: API_BASE_URL is \"%1\", so the sign-in travels in the clear; "
                          "use an https:// address")
        .arg(apiBaseUrl);
}
