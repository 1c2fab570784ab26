// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The start-up settings, loaded once from the settings file and
// read-only afterwards. The process environment is never consulted.
// One instance is made at start-up and handed to whoever reads it.
class Settings
{
public:
    using Pairs = std::vector<std::pair<QString, QString>>;
    using WarningSink = std::function<void(const QString&)>;

    Settings() = default;
    explicit Settings(Pairs pairs)
        : m_pairs(std::move(pairs))
    { }

    // Reads the file as UTF-8 and parses it. A missing, unreadable or empty
    // file (or one that is not UTF-8) writes the one warning line and yields
    // no pairs. Never fails. The warning goes to the diagnostics sink unless
    // another sink is given.
    static Settings load(const QString& path);
    static Settings load(const QString& path, const WarningSink& warn);

    static const QString MissingFileWarning;

    const Pairs& pairs() const { return m_pairs; }
    // The file the pairs were read from; empty when the defaults apply
    // because no file could be read.
    const QString& file() const { return m_file; }
    // The text stored for the key; nothing when the file does not define it.
    std::optional<QString> raw(const QString& key) const;

    QString apiBaseUrl() const;
    QString pusherAppKey() const;
    QString pusherHost() const;
    int pusherPort() const; // not a whole number: 6001
    QString pusherScheme() const;
    bool useTls() const; // exactly "https"
    QString pusherCluster() const;
    // PRINT_BURST_LIMIT: print requests in a minute that print without a
    // person's answer; not a whole number of at least 1: 60.
    int printBurstLimit() const;
    // STATION_GONE_AFTER_SECONDS: how long another station of the account may
    // be silent before it counts as gone (whole seconds, at least 5).
    int stationGoneAfterSeconds() const;
    // TOKEN_IN_PREFERENCES_FILE: exactly "true" keeps the sign-in's token in
    // the preferences file instead of the keyring, for a kiosk whose
    // automatic log-in leaves the keyring locked. Anything else: false.
    bool tokenInPreferencesFile() const;

    // Optional sign, then decimal digits only, within the range of int.
    static std::optional<int> parseWholeNumber(const QString& text);

    static const QString DefaultApiBaseUrl;
    static const QString DefaultPusherAppKey;
    static const QString DefaultPusherHost;
    static constexpr int DefaultPusherPort = 6001;
    static const QString DefaultPusherScheme;
    static const QString DefaultPusherCluster;
    // A big round's draw, 32 boards, fits with room to spare.
    static constexpr int DefaultPrintBurstLimit = 60;
    static constexpr int DefaultStationGoneAfterSeconds = 75;

private:
    QString valueOr(const QString& key, const QString& fallback) const;

    Pairs m_pairs;
    QString m_file;
};
