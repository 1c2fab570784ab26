// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/settings.h"

#include "core/log_categories.h"
#include "core/settings_parser.h"
#include "core/utf8_text.h"

#include <QFile>

#include <limits>

// Loads the settings file into key-value pairs and answers typed questions about them. Loading
// decodes the text, splits it into lines, has SettingsParser turn them into pairs and keeps those
// with the file's path. Each getter looks its key up again on every call and falls back to a
// default when the key is absent. The numeric getters also fall back when the text does not parse,
// so a bad number never stops the station.
const QString Settings::MissingFileWarning = QStringLiteral("Warning: .env file not found, using default API URL");

const QString Settings::DefaultApiBaseUrl = QStringLiteral("https://api.dev.brindlecot.com");
const QString Settings::DefaultPusherAppKey = QStringLiteral("brindle-dkey");
const QString Settings::DefaultPusherHost = QStringLiteral("127.0.0.1");
const QString Settings::DefaultPusherScheme = QStringLiteral("http");
const QString Settings::DefaultPusherCluster = QStringLiteral("eu");

namespace {
const QString ApiBaseUrlKey = QStringLiteral("API_BASE_URL");
const QString AppKeyKey = QStringLiteral("NUXT_PUBLIC_PUSHER_APP_KEY");
const QString HostKey = QStringLiteral("NUXT_PUBLIC_PUSHER_HOST");
const QString PortKey = QStringLiteral("NUXT_PUBLIC_PUSHER_PORT");
const QString SchemeKey = QStringLiteral("NUXT_PUBLIC_PUSHER_SCHEME");
const QString ClusterKey = QStringLiteral("NUXT_PUBLIC_PUSHER_APP_CLUSTER");

// The file's text, or nothing when it is missing, unreadable, not UTF-8 or
// empty: all of these leave the station on its defaults.
std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself, so a read that broke off halfway is told from a
    // complete one only by the file's error state.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    std::optional<QString> text = decodeUtf8(bytes);
    // A byte-order mark alone leaves a file with nothing in it.
    if (text && text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}
} // namespace

Settings Settings::load(const QString& path)
{
    // Without noquote the debug stream would put quotation marks around the line.
    return load(path, [](const QString& line) { qCWarning(lcSettings).noquote() << line; });
}

Settings Settings::load(const QString& path, const WarningSink& warn)
{
    const std::optional<QString> text = readText(path);
    if (!text) {
        warn(MissingFileWarning);
        return Settings();
    }
    // Splitting at the line feed alone is enough for CRLF files: the parser trims the carriage
    // return left at the end as white space.
    Settings settings(SettingsParser::parse(text->split(QLatin1Char('\n'))));
    settings.m_file = path;
    return settings;
}

std::optional<QString> Settings::raw(const QString& key) const
{
    // The first match wins, which matters only for pairs handed to the constructor, as the parser
    // already drops repeated keys.
    for (const auto& [k, v] : m_pairs)
        if (k == key)
            return v;
    return std::nullopt;
}

QString Settings::valueOr(const QString& key, const QString& fallback) const
{
    // A key defined with nothing after the "=" counts as defined: its empty text is returned, not
    // the fallback.
    return raw(key).value_or(fallback);
}

QString Settings::apiBaseUrl() const
{
    return valueOr(ApiBaseUrlKey, DefaultApiBaseUrl);
}
QString Settings::pusherAppKey() const
{
    return valueOr(AppKeyKey, DefaultPusherAppKey);
}
QString Settings::pusherHost() const
{
    return valueOr(HostKey, DefaultPusherHost);
}
QString Settings::pusherScheme() const
{
    return valueOr(SchemeKey, DefaultPusherScheme);
}
QString Settings::pusherCluster() const
{
    return valueOr(ClusterKey, DefaultPusherCluster);
}
bool Settings::useTls() const
{
    // Case matters: "HTTPS" gives false, as does the default scheme.
    return pusherScheme() == QLatin1String("https");
}

int Settings::pusherPort() const
{
    const std::optional<QString> text = raw(PortKey);
    if (!text)
        return DefaultPusherPort;
    return parseWholeNumber(*text).value_or(DefaultPusherPort);
}

int Settings::printBurstLimit() const
{
    const std::optional<QString> text = raw(QStringLiteral("PRINT_BURST_LIMIT"));
    const std::optional<int> limit = text ? parseWholeNumber(*text) : std::nullopt;
    // "0" parses but is below 1, so it gives the default of 60, not a limit of zero.
    return limit && *limit >= 1 ? *limit : DefaultPrintBurstLimit;
}

int Settings::stationGoneAfterSeconds() const
{
    const std::optional<QString> text = raw(QStringLiteral("STATION_GONE_AFTER_SECONDS"));
    const std::optional<int> seconds = text ? parseWholeNumber(*text) : std::nullopt;
    // A value that is too small is replaced, not raised to the minimum: "4" gives 75.
    return seconds && *seconds >= 5 ? *seconds : DefaultStationGoneAfterSeconds;
}

bool Settings::tokenInPreferencesFile() const
{
    // A missing key is an empty optional, which equals no string, so it gives false.
    return raw(QStringLiteral("TOKEN_IN_PREFERENCES_FILE")) == QLatin1String("true");
}

std::optional<int> Settings::parseWholeNumber(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    // Refuses empty text and a sign standing alone.
    if (i == text.size())
        return std::nullopt;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // Checked after each digit, so a long run of digits stops before it can overflow long
        // long. The bound is one above the largest int because -2147483648 is valid and has that
        // magnitude.
        if (magnitude > std::numeric_limits<int>::max() + 1LL)
            return std::nullopt;
    }
    const long long value = negative ? -magnitude : magnitude;
    // Only 2147483648 without a minus sign is caught here; the loop has refused anything larger.
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}
