// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/settings_location.h"

#include "qstring_printer.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Exe and the folders handed out by inputs() must stay in step with the file constants below: each
// expected file is one of those folders plus a fixed tail, so changing one side alone breaks the
// cases. The tests create none of these files; existence is answered from a set.
const QString Exe = QStringLiteral("/opt/station/bin");
const QString Beside = QStringLiteral("/opt/station/bin/.env");
const QString XdgFile = QStringLiteral("/xdg/config/brindlecot-print-station/station.env");
const QString HomeFile = QStringLiteral("/home/ada/.config/brindlecot-print-station/station.env");
const QString SystemFile = QStringLiteral("/etc/brindlecot-print-station/station.env");

// Fills the struct by position: --env file, executable folder, XDG config folder, home folder,
// system folder. Several of these are plain strings, so reordering the struct's fields could still
// compile and swap folders silently.
SettingsLocationInputs inputs(std::optional<QString> explicitFile = std::nullopt,
                              QString configHome = QStringLiteral("/xdg/config"))
{
    return {std::move(explicitFile), Exe, std::move(configHome), QStringLiteral("/home/ada"),
            QStringLiteral("/etc/brindlecot-print-station")};
}

TEST(SettingsLocation, FirstExistingFileInLookupOrder)
{
    const struct
    {
        const char* name;
        SettingsLocationInputs in;
        // Also names files that must lose, so a case proves order and not mere presence. The
        // machine-file case includes HomeFile: with /xdg/config set, ~/.config is no candidate and
        // the system file wins.
        QSet<QString> existing;
        std::optional<SettingsLocation> want;
    } cases[] = {
        {"--env wins over every other file",
         inputs(QStringLiteral("/tmp/t.env")),
         {"/tmp/t.env", Beside, XdgFile, SystemFile},
         SettingsLocation{"/tmp/t.env", SettingsSource::CommandLine}},
        {"--env is read even when missing, never falling back",
         inputs(QStringLiteral("/tmp/missing.env")),
         {Beside, XdgFile, SystemFile},
         SettingsLocation{"/tmp/missing.env", SettingsSource::CommandLine}},
        {"a build folder's .env beside the executable",
         inputs(),
         {Beside, XdgFile, SystemFile},
         SettingsLocation{Beside, SettingsSource::BesideExecutable}},
        {"the user's file before the machine's",
         inputs(),
         {XdgFile, SystemFile},
         SettingsLocation{XdgFile, SettingsSource::UserConfig}},
        {"unset XDG_CONFIG_HOME means ~/.config",
         inputs(std::nullopt, QString()),
         {HomeFile, XdgFile, SystemFile},
         SettingsLocation{HomeFile, SettingsSource::UserConfig}},
        {"a relative XDG_CONFIG_HOME is ignored",
         inputs(std::nullopt, QStringLiteral("xdg/config")),
         {HomeFile, SystemFile},
         SettingsLocation{HomeFile, SettingsSource::UserConfig}},
        {"only the machine's file",
         inputs(),
         {SystemFile, HomeFile},
         SettingsLocation{SystemFile, SettingsSource::System}},
        {"no file anywhere", inputs(), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = locateSettings(c.in, [&](const QString& path) { return c.existing.contains(path); });
        // Stops on a mismatch, because c.want is dereferenced below whenever got holds a value.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(got->path, c.want->path);
            EXPECT_EQ(describe(got->source), describe(c.want->source));
        }
    }
}

TEST(SettingsLocation, NoHomeAndNoConfigFolderSkipsTheUserFile)
{
    // An empty config folder alone would fall back to ~/.config, so the home folder is cleared
    // too, leaving no base for a user file.
    SettingsLocationInputs in = inputs(std::nullopt, QString());
    in.home.clear();
    QStringList paths;
    for (const SettingsLocation& c : settingsCandidates(in))
        paths << c.path;
    // Comparing the whole list checks the order and also that no path built on an empty home slips
    // in.
    EXPECT_EQ(paths, QStringList({Beside, SystemFile}));
}

} // namespace
