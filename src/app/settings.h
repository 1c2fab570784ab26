#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The six start-up settings, loaded once from the settings file and
// read-only afterwards. The process environment is never consulted.
class Settings {
public:
    using Pairs = std::vector<std::pair<QString, QString>>;

    Settings() = default;
    explicit Settings(Pairs pairs) : m_pairs(std::move(pairs)) {}

    // Reads the file as UTF-8 and parses it. A missing, unreadable or empty
    // file writes the one warning line and yields no pairs. Never fails.
    static Settings load(const QString& path);

    const Pairs& pairs() const { return m_pairs; }
    std::optional<QString> raw(const QString& key) const;

    QString apiBaseUrl() const;
    QString pusherAppKey() const;
    QString pusherHost() const;
    int pusherPort() const;          // not a whole number: 6001
    QString pusherScheme() const;
    bool useTls() const;             // exactly "https"
    QString pusherCluster() const;

    static const QString DefaultApiBaseUrl;
    static const QString DefaultPusherAppKey;

private:
    Pairs m_pairs;
};
