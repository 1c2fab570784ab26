// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "printers/printer_info.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(PrinterInfo, ReadsEveryEntryAndFillsWhatIsMissing)
{
    const Result<PrinterInfo> read = PrinterInfo::read(Json::parse(
        R"({"url":"ipp://h/printers/a","name":"Roll A","model":"M","location":"Desk","comment":"c","default":true,"available":false})"));
    ASSERT_TRUE(read) << read.error().toStdString();
    const PrinterInfo& full = *read;
    EXPECT_EQ(full.url, "ipp://h/printers/a");
    EXPECT_EQ(full.name, "Roll A");
    EXPECT_EQ(full.model, QString("M"));
    EXPECT_EQ(full.location, QString("Desk"));
    EXPECT_EQ(full.comment, QString("c"));
    // Both flags are given the opposite of the value used when they are missing, so a reader that
    // ignored them would fail here.
    EXPECT_TRUE(full.isDefault);
    EXPECT_FALSE(full.isAvailable);

    // Missing and null entries take the same defaults; a nameless printer is shown by its URL.
    for (
        const char* sparse :
        {R"({"url":"ipp://h/printers/b"})",
         R"({"url":"ipp://h/printers/b","name":null,"model":null,"location":null,"comment":null,"default":null,"available":null})"}) {
        const Result<PrinterInfo> read = PrinterInfo::read(Json::parse(sparse));
        ASSERT_TRUE(read) << sparse;
        const PrinterInfo& p = *read;
        EXPECT_EQ(p.name, "ipp://h/printers/b") << sparse;
        // The three texts stay unset, which is not the same as being empty.
        EXPECT_FALSE(p.model || p.location || p.comment) << sparse;
        EXPECT_FALSE(p.isDefault) << sparse;
        // A printer counts as available unless its record says otherwise.
        EXPECT_TRUE(p.isAvailable) << sparse;
    }
}

// A null "url" counts as missing, while 42 is reported as the wrong type. Flags are not converted:
// neither the text "true" nor the number 1 passes for one.
TEST(PrinterInfo, RefusesRecordsThatBreakTheTypes)
{
    const struct
    {
        const char* record;
        const char* reason;
    } cases[] = {
        {R"({"name":"no url"})", R"(printer record has no "url")"},
        {R"({"url":null})", R"(printer record has no "url")"},
        {R"({"url":42})", R"(printer record: "url" is not a text)"},
        {R"({"url":"u","name":7})", R"(printer record: "name" is not a text)"},
        {R"({"url":"u","model":["M"]})", R"(printer record: "model" is not a text)"},
        {R"({"url":"u","location":{}})", R"(printer record: "location" is not a text)"},
        {R"({"url":"u","comment":false})", R"(printer record: "comment" is not a text)"},
        {R"({"url":"u","default":"true"})", R"(printer record: "default" is not a flag)"},
        {R"({"url":"u","available":1})", R"(printer record: "available" is not a flag)"},
        // The first entry in reading order that breaks its type is the one named.
        {R"({"available":1,"url":"u","model":2})", R"(printer record: "model" is not a text)"},
        {R"(["u"])", "printer record is not an object"},
        {R"("u")", "printer record is not an object"},
    };
    for (const auto& c : cases) {
        const Result<PrinterInfo> read = PrinterInfo::read(Json::parse(c.record));
        // The last mixed record breaks both "model" and "available". The reason names "model",
        // although "available" is written first in the JSON, so the order is the reader's own and
        // not the record's.
        EXPECT_FALSE(read) << c.record;
        EXPECT_EQ(read.error().toStdString(), c.reason) << c.record;
    }
}

TEST(PrinterInfo, RecordRoundTripKeepsAllSevenEntriesWithNullForAbsent)
{
    PrinterInfo p;
    p.url = "ipp://h/printers/a";
    p.name = "Roll A";
    p.location = "Desk";
    const Json record = p.toRecord();
    // Comparing the whole text also fixes the order of the entries, which `ordered_json` keeps as
    // they were inserted.
    EXPECT_EQ(
        record.dump(),
        R"({"url":"ipp://h/printers/a","name":"Roll A","model":null,"location":"Desk","comment":null,"default":false,"available":true})");
    // The nulls written above must read back as unset, or the comparison with `p` would fail.
    const Result<PrinterInfo> back = PrinterInfo::read(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
}
