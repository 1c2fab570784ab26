// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/theme_scheme.h"
#include "peer_process.h"

#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// What a script of tests/peers/m3 prints, computed by
// @material/material-color-utilities: one JSON object, role -> ARGB.
nlohmann::json runReference(const char* script, const QStringList& args)
{
    const QString node = nodeExecutable();
    if (node.isEmpty()) {
        ADD_FAILURE() << "node is not installed (scripts/install-deps.sh installs it)";
        return {};
    }
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(STATION_PEERS_DIR));
    p.start(node, QStringList{QStringLiteral(STATION_PEERS_DIR "/m3/") + QLatin1String(script)} + args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << script << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(p.readAllStandardOutput().toStdString());
}

// The scheme that the reference computes for a seed.
nlohmann::json referenceScheme(const QString& seed)
{
    return runReference("scheme.mjs", {seed});
}

ThemeScheme::Argb parseArgb(const std::string& text)
{
    return ThemeScheme::Argb(std::strtoul(text.c_str() + 1, nullptr, 16));
}

std::string hex(ThemeScheme::Argb argb)
{
    char buf[12];
    std::snprintf(buf, sizeof buf, "#%08X", argb);
    return buf;
}

// Equal, or off by at most one step in a channel (the two implementations
// round their floating-point work differently).
bool closeEnough(ThemeScheme::Argb a, ThemeScheme::Argb b)
{
    for (int shift = 0; shift <= 24; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > 1)
            return false;
    }
    return true;
}

// Each of our roles against the reference's colour of the same name.
void expectRolesMatch(const std::vector<ThemeScheme::Role>& ours, const nlohmann::json& reference,
                      ThemeScheme::Argb seed)
{
    for (const ThemeScheme::Role& role : ours) {
        ASSERT_TRUE(reference.contains(role.name)) << role.name;
        const ThemeScheme::Argb want = parseArgb(reference[role.name].get<std::string>());
        EXPECT_TRUE(closeEnough(role.argb, want)) << "seed " << hex(seed) << " role " << role.name << ": ours "
                                                  << hex(role.argb) << ", reference " << hex(want);
    }
}

void expectMatchesReference(ThemeScheme::Argb seed)
{
    const nlohmann::json reference = referenceScheme(QString::fromStdString(hex(seed).substr(3)));
    ASSERT_FALSE(reference.is_null());
    const ThemeScheme::Scheme ours = ThemeScheme::lightTonalSpot(seed);
    ASSERT_EQ(ours.roles.size() + 2, reference.size()) << "roles differ from the reference's list";
    expectRolesMatch(ours.roles, reference, seed);
}

TEST(ThemeReference, StationSchemeMatches)
{
    expectMatchesReference(ThemeScheme::StationSeed);

    // The roles the station's controls lean on, exactly.
    const nlohmann::json reference = referenceScheme(QStringLiteral("#673AB7"));
    const ThemeScheme::Scheme ours = ThemeScheme::lightTonalSpot(ThemeScheme::StationSeed);
    for (const char* role :
         {"primary", "onPrimary", "primaryContainer", "inversePrimary", "surface", "onSurface", "outline"})
        EXPECT_EQ(hex(ours.role(role)), reference[role].get<std::string>()) << role;
}

// Seeds whose palettes fall outside sRGB at many tones, so the chroma has to
// give way: this is where a wrong gamut search shows.
TEST(ThemeReference, OtherSeedsMatch)
{
    for (ThemeScheme::Argb seed :
         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFF4285F4u, 0xFF808080u, 0xFFB3261Eu})
        expectMatchesReference(seed);
}

std::string rrggbb(ThemeScheme::Argb argb)
{
    return "#" + hex(argb).substr(3);
}

// The station's named colours against the reference's custom colours
// (customColor with blend) for `seed`: each colour's four roles, and grey.
void expectCustomColoursMatchReference(ThemeScheme::Argb seed)
{
    QStringList args{QString::fromStdString(rrggbb(seed))};
    for (const ThemeScheme::NamedColour& c : ThemeScheme::StationCustomColours)
        args << QString::fromStdString(std::string(c.name) + "=" + rrggbb(c.value));
    args << QStringLiteral("--neutral")
         << QString::fromStdString(std::string(ThemeScheme::StationGrey.name) + "="
                                   + rrggbb(ThemeScheme::StationGrey.value));
    const nlohmann::json reference = runReference("custom_colours.mjs", args);
    ASSERT_FALSE(reference.is_null());

    const ThemeScheme::Scheme ours = ThemeScheme::lightTonalSpot(seed);
    ASSERT_EQ(ours.custom.size(), reference.size()) << "named colours differ from the reference's list";
    expectRolesMatch(ours.custom, reference, seed);
}

// Harmonising turns each colour towards the seed's hue, by half the angle
// and at most 15 degrees, clockwise or not: seeds on every side of the named
// colours' hues, a grey seed (no hue to turn to) and the station's own.
TEST(ThemeReference, NamedColoursMatchTheReferenceCustomColours)
{
    for (ThemeScheme::Argb seed :
         {ThemeScheme::StationSeed, 0xFF4285F4u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF808080u})
        expectCustomColoursMatchReference(seed);
}

} // namespace
