#include "printers/printer_info.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(PrinterInfo, ReadsEveryEntryAndFillsWhatIsMissing)
{
    const PrinterInfo full = PrinterInfo::fromRecord(Json::parse(
        R"({"url":"ipp://h/printers/a","name":"Roll A","model":"M","location":"Desk","comment":"c","default":true,"available":false})"));
    EXPECT_EQ(full.url, "ipp://h/printers/a");
    EXPECT_EQ(full.name, "Roll A");
    EXPECT_EQ(full.model, QString("M"));
    EXPECT_EQ(full.location, QString("Desk"));
    EXPECT_EQ(full.comment, QString("c"));
    EXPECT_TRUE(full.isDefault);
    EXPECT_FALSE(full.isAvailable);

    // Missing and null entries take the same defaults; a nameless printer is shown by its URL.
    for (
        const char* sparse :
        {R"({"url":"ipp://h/printers/b"})",
         R"({"url":"ipp://h/printers/b","name":null,"model":null,"location":null,"comment":null,"default":null,"available":null})"}) {
        const PrinterInfo p = PrinterInfo::fromRecord(Json::parse(sparse));
        EXPECT_EQ(p.name, "ipp://h/printers/b") << sparse;
        EXPECT_FALSE(p.model || p.location || p.comment) << sparse;
        EXPECT_FALSE(p.isDefault) << sparse;
        EXPECT_TRUE(p.isAvailable) << sparse;
    }
}

TEST(PrinterInfo, RefusesRecordsThatBreakTheTypes)
{
    const char* const bad[] = {
        R"({"name":"no url"})",
        R"({"url":null})",
        R"({"url":42})",
        R"({"url":"u","name":7})",
        R"({"url":"u","model":["M"]})",
        R"({"url":"u","location":{}})",
        R"({"url":"u","comment":false})",
        R"({"url":"u","default":"true"})",
        R"({"url":"u","available":1})",
        R"(["u"])",
        R"("u")",
    };
    for (const char* record : bad)
        EXPECT_THROW(PrinterInfo::fromRecord(Json::parse(record)), PrinterRecordError) << record;
}

TEST(PrinterInfo, RecordRoundTripKeepsAllSevenEntriesWithNullForAbsent)
{
    PrinterInfo p;
    p.url = "ipp://h/printers/a";
    p.name = "Roll A";
    p.location = "Desk";
    const Json record = p.toRecord();
    EXPECT_EQ(
        record.dump(),
        R"({"url":"ipp://h/printers/a","name":"Roll A","model":null,"location":"Desk","comment":null,"default":false,"available":true})");
    EXPECT_EQ(PrinterInfo::fromRecord(record), p);
}
