// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "signin/user.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// Runs a table of JSON bodies through User::read, expecting either a user or an error that names
// the offending member, and then checks that a user written by toJson reads back equal. Each table
// row is one test case: a set id means the body must be accepted, and an absent one means it must
// be refused with errorMentions somewhere in the message. The rows cover both ends of the signed
// 64-bit range, numbers just outside it, and members of the wrong type.
struct UserCase
{
    const char* name;
    const char* body;
    std::optional<qint64> id; // nullopt: read must refuse it
    const char* errorMentions = "";
};

// clang-format off
const UserCase Cases[] = {
    {"Plain", R"({"id":7,"name":"Ada","email":"ada@example.org"})", 7},
    {"ExtraMembersIgnored", R"({"created_at":"x","id":7,"team":{"a":1},"name":"Ada","email":"e"})", 7},
    {"NegativeId", R"({"id":-3,"name":"","email":""})", -3},
    {"LargestSignedId", R"({"id":9223372036854775807,"name":"n","email":"e"})", 9223372036854775807LL},
    {"SmallestSignedId", R"({"id":-9223372036854775808,"name":"n","email":"e"})", std::numeric_limits<qint64>::min()},
    {"IdAboveSignedRange", R"({"id":9223372036854775808,"name":"n","email":"e"})", std::nullopt, "\"id\""},
    {"IdBeyond64Bits", R"({"id":18446744073709551616,"name":"n","email":"e"})", std::nullopt, "\"id\""},
    {"IdWithFraction", R"({"id":7.0,"name":"n","email":"e"})", std::nullopt, "\"id\""},
    {"IdWithExponent", R"({"id":7e0,"name":"n","email":"e"})", std::nullopt, "\"id\""},
    {"IdAsString", R"({"id":"7","name":"n","email":"e"})", std::nullopt, "\"id\""},
    {"IdMissing", R"({"name":"n","email":"e"})", std::nullopt, "\"id\""},
    {"IdNull", R"({"id":null,"name":"n","email":"e"})", std::nullopt, "\"id\""},
    {"NameNumber", R"({"id":7,"name":5,"email":"e"})", std::nullopt, "\"name\""},
    {"NameNull", R"({"id":7,"name":null,"email":"e"})", std::nullopt, "\"name\""},
    {"EmailMissing", R"({"id":7,"name":"n"})", std::nullopt, "\"email\""},
    {"IdCheckedBeforeName", R"({"id":"x","name":1})", std::nullopt, "\"id\""},
    {"Array", R"([{"id":7,"name":"n","email":"e"}])", std::nullopt, "must be a JSON object, but it is an array"},
    {"String", R"("user")", std::nullopt, "must be a JSON object, but it is a string"},
    {"NameObject", R"({"id":7,"name":{},"email":"e"})", std::nullopt, "\"name\" must be a string, but it is an object"},
    {"EmailArray", R"({"id":7,"name":"n","email":[]})", std::nullopt, "\"email\" must be a string, but it is an array"},
};
// clang-format on

class UserFromJson : public ::testing::TestWithParam<UserCase>
{ };

TEST_P(UserFromJson, AcceptsOnlyTheDocumentedTypes)
{
    // The bodies are all well-formed JSON, so a refusal comes from User::read and not from the
    // parser.
    const UserCase& c = GetParam();
    const json value = json::parse(c.body);
    const Result<User> user = User::read(value);
    if (c.id) {
        // Stops before the user is dereferenced, which needs a successful result.
        ASSERT_TRUE(user) << user.error().toStdString();
        EXPECT_EQ(user->id, *c.id);
        EXPECT_EQ(user->name.toStdString(), value["name"].get<std::string>());
    } else {
        ASSERT_FALSE(user) << "accepted " << c.body;
        // A substring is enough, so most rows fix only which member is blamed. With both members
        // wrong, as in {"id":"x","name":1}, the message must mention the id.
        EXPECT_NE(user.error().toStdString().find(c.errorMentions), std::string::npos) << user.error().toStdString();
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and use only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Table, UserFromJson, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UserToJson, WritesIdNameEmailInOrderAndRoundTrips)
{
    const User user{42, QString::fromUtf8("Zo\xC3\xAB"), QStringLiteral("z@example.org")};
    // The arguments ask for one line without ASCII escaping, so the accented letter stays as its
    // two UTF-8 bytes. Comparing the whole string also fixes the order of the members, which
    // ordered_json keeps as inserted.
    EXPECT_EQ(user.toJson().dump(-1, ' ', false), "{\"id\":42,\"name\":\"Zo\xC3\xAB\",\"email\":\"z@example.org\"}");
    const Result<User> again = User::read(user.toJson());
    ASSERT_TRUE(again) << again.error().toStdString();
    EXPECT_EQ(*again, user);
}

} // namespace
