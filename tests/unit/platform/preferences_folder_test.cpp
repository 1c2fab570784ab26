// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/preferences_folder.h"

#include <gtest/gtest.h>

namespace {

// Checks how a Windows preferences folder is built from a known folder, a company, a product and a
// program file name. One table covers the cleaning of a single name; the next covers the joined
// path, its fallbacks and the flag that says whether the folder may be created. The last test pins
// the length at which that flag turns false. This constant is the known folder that the path table
// shares.
const QString Roaming = QStringLiteral("C:\\Users\\ada\\AppData\\Roaming");

// Each barred character becomes one underscore, so `?` alone still gives a usable `_`. Trailing
// blanks include tabs, while a leading space is kept.
TEST(SafeFolderName, CleansLikeTheWindowsRule)
{
    struct Case
    {
        QString in;
        // Empty when nothing usable is left: `.. ` loses its space, then both stops.
        std::optional<QString> out;
    };
    // clang-format off
    const Case cases[] = {
        {QStringLiteral("Brindlecot"), QStringLiteral("Brindlecot")},
        {QStringLiteral("A<b>c:d\"e/f\\g|h?i*j"), QStringLiteral("A_b_c_d_e_f_g_h_i_j")},
        {QStringLiteral("Name \t "), QStringLiteral("Name")},
        {QStringLiteral("Name..."), QStringLiteral("Name")},
        // Spaces are cut before full stops, so a space before the stops stays.
        {QStringLiteral("Name ."), QStringLiteral("Name ")},
        {QStringLiteral("Name. "), QStringLiteral("Name")},
        {QStringLiteral(" lead"), QStringLiteral(" lead")},
        {QStringLiteral(".. "), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("?"), QStringLiteral("_")},
        {QString(300, QLatin1Char('x')), QString(255, QLatin1Char('x'))},
        // Cut to 255 after the trailing stops are gone, not before.
        {QString(254, QLatin1Char('x')) + QStringLiteral("yz."), QString(254, QLatin1Char('x')) + QLatin1Char('y')},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(safeFolderName(c.in), c.out) << c.in.toStdString();
}

// A company that is missing or cleans to nothing drops out of the path, separator included. A
// product in that condition is replaced by the program file name without its folder and last
// extension: `C:\bin\station.v2.exe` gives `station.v2`.
TEST(WindowsPreferencesFolder, CombinesKnownFolderCompanyAndProduct)
{
    struct Case
    {
        const char* name;
        WindowsFolderInputs in;
        std::optional<QString> path;
        // Not compared when no path is expected, since there is then no result to ask.
        bool mayCreate;
    };
    // With the 28 characters of the known folder and one separator this makes 269, past the 260
    // limit, though the name itself stays under the 255 cut.
    const QString longName(240, QLatin1Char('p'));
    // clang-format off
    const Case cases[] = {
        {"both names", {Roaming, QStringLiteral("Brindlecot"), QStringLiteral("Brindlecot Printing Tool"), QStringLiteral("print-station.exe")},
         Roaming + QStringLiteral("\\Brindlecot\\Brindlecot Printing Tool"), true},
        {"no company", {Roaming, std::nullopt, QStringLiteral("Tool"), QStringLiteral("print-station.exe")},
         Roaming + QStringLiteral("\\Tool"), true},
        {"company cleaned to nothing", {Roaming, QStringLiteral(" \t "), QStringLiteral("Tool"), QStringLiteral("x.exe")},
         Roaming + QStringLiteral("\\Tool"), true},
        {"no product: program name without extension", {Roaming, QStringLiteral("Co."), std::nullopt, QStringLiteral("print-station.exe")},
         Roaming + QStringLiteral("\\Co\\print-station"), true},
        {"empty product: program name", {Roaming, std::nullopt, QStringLiteral("..."), QStringLiteral("C:\\bin\\station.v2.exe")},
         Roaming + QStringLiteral("\\station.v2"), true},
        {"names cleaned", {Roaming, QStringLiteral("A/B"), QStringLiteral("Tool: 2 "), QStringLiteral("x.exe")},
         Roaming + QStringLiteral("\\A_B\\Tool_ 2"), true},
        {"too long to create", {Roaming, std::nullopt, longName, QStringLiteral("x.exe")},
         Roaming + QLatin1Char('\\') + longName, false},
        {"no known folder", {std::nullopt, QStringLiteral("Co"), QStringLiteral("Tool"), QStringLiteral("x.exe")},
         std::nullopt, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = windowsPreferencesFolder(c.in);
        ASSERT_EQ(folder.has_value(), c.path.has_value());
        if (folder) {
            EXPECT_EQ(folder->path, *c.path);
            EXPECT_EQ(folder->mayCreate, c.mayCreate);
        }
    }
}

TEST(WindowsPreferencesFolder, CreatesUpTo260CharactersExactly)
{
    const QString base = QStringLiteral("C:\\R");
    // The 3 stands for `\C\` between base and product. For 260 the product gets 260 - 4 - 3 = 253
    // characters, and for 261 it gets 254; both are below the 255 cut, so cleaning does not change
    // the total.
    const auto at = [&](int total) {
        return windowsPreferencesFolder(
            {base, QStringLiteral("C"), QString(total - base.size() - 3, QLatin1Char('p')), QStringLiteral("x.exe")});
    };
    EXPECT_EQ(at(260)->path.size(), 260);
    EXPECT_TRUE(at(260)->mayCreate);
    EXPECT_EQ(at(261)->path.size(), 261);
    EXPECT_FALSE(at(261)->mayCreate);
}

} // namespace
