// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/print_record.h"

#include <gtest/gtest.h>

namespace {

// A start takes a CUPS job for an entry's only when the name is exactly as
// the station spells it: any other job of the user's (another program's,
// a name typed by hand) must not stand for a card.
TEST(JobName, OnlyTheStationsOwnSpellingStandsForAnEntry)
{
    EXPECT_EQ(PrintRecord::jobNameFor(1234), QStringLiteral("Card 1234"));
    EXPECT_EQ(PrintRecord::jobNameFor(0), QStringLiteral("Card"));
    EXPECT_EQ(PrintRecord::entryOfJobName(PrintRecord::jobNameFor(987654321012)), 987654321012);

    const struct
    {
        const char* name;
        qint64 entry;
    } cases[] = {
        {"Card 7", 7},
        {"Card", 0},
        {"Card ", 0},
        {"Document", 0},
        {"Card 07", 0},
        {"Card +7", 0},
        {"Card -7", 0},
        {"Card 7 ", 0},
        {"Card 7x", 0},
        {"card 7", 0},
        {"Card  7", 0},
        {"Card \u0667", 0}, // an Arabic-Indic seven
        {"Card 99999999999999999999", 0}, // more than an id can be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintRecord::entryOfJobName(QString::fromUtf8(c.name)), c.entry);
    }
}

} // namespace
