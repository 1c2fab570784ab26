// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/realtime_url.h"

#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace {

// Builds the WebSocket URL from the options, with the host setting able to replace the defaults
// piece by piece. The host text is parsed first; scheme, host name and port come from it where it
// has them and from the options otherwise, and its query pairs are merged over the configured
// ones. Other pieces of it, such as a path, are not carried over. Query texts are decoded for the
// merge and encoded again when appended, so an escape is not escaped twice.
std::optional<QUrl> readHost(const QString& host, bool useTls)
{
    // "localhost:6001" would read as the scheme "localhost"; only a text that
    // writes "://" is taken to name its own scheme.
    const QString text = host.contains(QLatin1String("://"))
        ? host
        : (useTls ? QStringLiteral("wss://") : QStringLiteral("ws://")) + host;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The fallback host is made from the cluster setting; characters that would
// end the host part are escaped so that they cannot move the port, path or
// query (such a host then fails to resolve instead of going elsewhere).
QString escapeHostText(const QString& host)
{
    QString out;
    for (const QChar c : host) {
        if (c.unicode() < 0x21 || QStringLiteral("/?#@:[]\\%").contains(c))
            out += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
        else
            out += c;
    }
    return out;
}

QString decodeQueryText(QString text)
{
    // The plus signs must go before the percent escapes are decoded: "a+b%2Bc" becomes "a b+c",
    // while the other order would turn the escaped plus into a space too.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

QByteArray encodeQueryComponent(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : utf8) {
        // A plain char may be signed; as unsigned, a byte such as 0xC3 gives the table indexes 12
        // and 3, "%C3", instead of a negative index.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

RealtimeUrl buildRealtimeUrl(const RealtimeOptions& options)
{
    RealtimeUrl result;
    const std::optional<QUrl> parsed = readHost(options.host, options.useTls);
    result.hostUnreadable = !parsed;

    QString scheme = parsed ? parsed->scheme() : QString();
    if (scheme.isEmpty())
        scheme = options.useTls ? QStringLiteral("wss") : QStringLiteral("ws");

    // QUrl hands back an IPv6 address without its brackets, so they are put on again below;
    // otherwise its colons would run into the port.
    QString host = parsed ? parsed->host(QUrl::FullyEncoded) : QString();
    if (host.isEmpty())
        host = escapeHostText(QStringLiteral("ws-") + options.cluster + QLatin1String(HostedServiceDomain));
    else if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6 literal

    int port = parsed ? parsed->port() : -1;
    if (port < 0)
        port = options.useTls ? options.wssPort : options.wsPort;

    TextPairs query = options.queryParameters;
    if (parsed && parsed->hasQuery()) {
        const QStringList pairs = parsed->query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
        for (const QString& pair : pairs) {
            // Only the first "=" splits, so "a=b=c" is the name "a" with the value "b=c". A pair
            // without one gets an empty value and is written back as "name=".
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString name = decodeQueryText(eq < 0 ? pair : pair.left(eq));
            const QString value = eq < 0 ? QString() : decodeQueryText(pair.mid(eq + 1));
            // Names are compared decoded. A match is overwritten in its place, which keeps the
            // order of the configured parameters; of a name repeated in the host's query, the last
            // value wins.
            auto it = std::find_if(query.begin(), query.end(), [&](const auto& p) { return p.first == name; });
            if (it != query.end())
                it->second = value;
            else
                query.emplace_back(name, value);
        }
    }

    QByteArray url = scheme.toUtf8() + "://" + host.toUtf8() + ':' + QByteArray::number(port) + "/app/"
        + QUrl::toPercentEncoding(options.appKey);
    for (size_t i = 0; i < query.size(); ++i) {
        url += i == 0 ? '?' : '&';
        url += encodeQueryComponent(query[i].first) + '=' + encodeQueryComponent(query[i].second);
    }
    result.url = QString::fromLatin1(url);
    return result;
}
