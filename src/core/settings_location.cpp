// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/settings_location.h"

#include <QDir>

namespace {

// The base-directory rule: an unset, empty or relative XDG_CONFIG_HOME is
// ignored in favour of ~/.config.
std::optional<QString> userConfigDir(const SettingsLocationInputs& in)
{
    if (!in.configHome.isEmpty() && QDir::isAbsolutePath(in.configHome))
        return in.configHome;
    if (!in.home.isEmpty() && QDir::isAbsolutePath(in.home))
        return QDir(in.home).filePath(QStringLiteral(".config"));
    // With neither folder usable, the user's own file is left out of the candidates.
    return std::nullopt;
}

QString join(const QString& dir, const QString& name)
{
    // cleanPath folds the doubled slash when the folder already ends in one: "/opt/station/" and
    // ".env" give "/opt/station/.env".
    return QDir::cleanPath(dir + QLatin1Char('/') + name);
}

} // namespace

std::vector<SettingsLocation> settingsCandidates(const SettingsLocationInputs& in)
{
    // The path is kept exactly as given, and no fallback is listed beside it.
    if (in.explicitFile)
        return {{*in.explicitFile, SettingsSource::CommandLine}};
    std::vector<SettingsLocation> out;
    // An empty folder is skipped because joining it would give "/.env", a file in the root folder.
    // The same goes for the system folder below.
    if (!in.executableDir.isEmpty())
        out.push_back({join(in.executableDir, QStringLiteral(".env")), SettingsSource::BesideExecutable});
    if (const auto config = userConfigDir(in))
        out.push_back(
            {join(*config, SettingsFolderName + QLatin1Char('/') + SettingsFileName), SettingsSource::UserConfig});
    if (!in.systemDir.isEmpty())
        out.push_back({join(in.systemDir, SettingsFileName), SettingsSource::System});
    return out;
}

std::optional<SettingsLocation> locateSettings(const SettingsLocationInputs& in,
                                               const std::function<bool(const QString&)>& exists)
{
    const std::vector<SettingsLocation> candidates = settingsCandidates(in);
    // The source is tested first, so `exists` is never asked about a command-line file. For the
    // others, list order decides which existing file wins.
    for (const SettingsLocation& c : candidates)
        if (c.source == SettingsSource::CommandLine || exists(c.path))
            return c;
    return std::nullopt;
}

QString describe(SettingsSource source)
{
    switch (source) {
    case SettingsSource::CommandLine: return QStringLiteral("command line");
    case SettingsSource::BesideExecutable: return QStringLiteral("beside the executable");
    case SettingsSource::UserConfig: return QStringLiteral("user configuration");
    case SettingsSource::System: return QStringLiteral("system");
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new source has no text.
    return {};
}
