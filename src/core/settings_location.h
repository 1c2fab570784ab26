// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Which settings file the station reads. A build folder keeps its .env beside
// the executable; an installed station has none there and falls back to the
// user's own file, then to the machine's. Pure: the caller says what the
// environment holds and which files exist.

struct SettingsLocationInputs
{
    std::optional<QString> explicitFile; // --env FILE: read it and nothing else
    QString executableDir;
    QString configHome; // $XDG_CONFIG_HOME as set, possibly empty
    QString home; // $HOME
    QString systemDir; // e.g. /etc/brindlecot-print-station
};

enum class SettingsSource { CommandLine, BesideExecutable, UserConfig, System };

struct SettingsLocation
{
    QString path;
    SettingsSource source;
    bool operator==(const SettingsLocation&) const = default;
};

// Every place looked at, in the order of looking.
std::vector<SettingsLocation> settingsCandidates(const SettingsLocationInputs& in);

// The first candidate that exists; a file given on the command line is chosen
// even when it is missing (the load then warns). Nothing when no file exists.
std::optional<SettingsLocation> locateSettings(const SettingsLocationInputs& in,
                                               const std::function<bool(const QString&)>& exists);

// "command line", "beside the executable", "user configuration", "system".
QString describe(SettingsSource source);

// The folder name under the configuration folders.
inline const QString SettingsFolderName = QStringLiteral("brindlecot-print-station");
inline const QString SettingsFileName = QStringLiteral("station.env");
