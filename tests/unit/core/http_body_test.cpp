// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/http_body.h"

#include <gtest/gtest.h>

namespace {

// Checks how an HTTP body becomes text according to its content type. A table pairs a content type
// and raw bytes with the expected text or an expected failure, and one parameterised test runs
// once per row. Two further tests call the lower-level steps directly: splitting a media type into
// its parts, and decoding bytes under a given character set. Failures are expected to come with an
// error text as well as an empty result.
struct DecodeCase
{
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // nullopt stands for no content type at all, which decodes as ISO-8859-1; an empty value is a
    // different case and must fail.
    std::optional<QByteArray> contentType;
    QByteArray body;
    std::optional<QString> expected; // nullopt: decoding must fail
};

// "é" as UTF-8 (C3 A9) reads as "Ã©" under ISO-8859-1; that difference shows
// which character set each content type selected.
const QByteArray EAcuteUtf8("\xC3\xA9", 2);
// These constants must stay above DecodeCases: objects in one file are initialised in the order
// they are defined, and the table copies them while it is being built.
const QString EAcute = QString(QChar(0xE9));
const QString EAcuteAsLatin1 = QString(QChar(0xC3)) + QChar(0xA9);

// clang-format off
const DecodeCase DecodeCases[] = {
    {"NoContentTypeIsOctetStreamLatin1", std::nullopt, EAcuteUtf8, EAcuteAsLatin1},
    {"JsonWithoutCharsetIsUtf8", QByteArray("application/json"), EAcuteUtf8, EAcute},
    {"JsonTypeInCapitals", QByteArray("Application/JSON"), EAcuteUtf8, EAcute},
    {"HtmlWithoutCharsetIsLatin1", QByteArray("text/html"), EAcuteUtf8, EAcuteAsLatin1},
    {"CharsetUtf8InCapitals", QByteArray("text/html; charset=UTF-8"), EAcuteUtf8, EAcute},
    {"CharsetAliasCsUtf8", QByteArray("text/plain;charset=csUTF8"), EAcuteUtf8, EAcute},
    {"CharsetQuoted", QByteArray("text/plain; charset=\"utf-8\""), EAcuteUtf8, EAcute},
    {"CharsetQuotedWithEscape", QByteArray("text/plain; charset=\"ut\\f-8\""), EAcuteUtf8, EAcute},
    {"ParameterNameInCapitals", QByteArray("text/plain; CHARSET=utf-8"), EAcuteUtf8, EAcute},
    {"OtherParametersAround", QByteArray("text/plain ; format=flowed ;charset=utf-8; q=1"), EAcuteUtf8, EAcute},
    {"JsonWithLatin1Charset", QByteArray("application/json; charset=ISO-8859-1"), EAcuteUtf8, EAcuteAsLatin1},
    {"Latin1AliasLatin1", QByteArray("application/json; charset=latin1"), EAcuteUtf8, EAcuteAsLatin1},
    {"Latin1AliasIbm819", QByteArray("application/json; charset=IBM819"), EAcuteUtf8, EAcuteAsLatin1},
    {"UnknownCharsetIsLatin1", QByteArray("application/json; charset=windows-1252"), EAcuteUtf8, EAcuteAsLatin1},
    {"Utf16CharsetIsLatin1", QByteArray("application/json; charset=utf-16"), QByteArray("ab"), QString("ab")},
    {"AsciiPlain", QByteArray("text/plain; charset=us-ascii"), QByteArray("plain"), QString("plain")},
    {"AsciiAliasAnsi", QByteArray("text/plain; charset=ANSI_X3.4-1968"), QByteArray("x"), QString("x")},
    {"AsciiAliasUs", QByteArray("text/plain; charset=us"), QByteArray("x"), QString("x")},
    {"AsciiHighByteFails", QByteArray("text/plain; charset=US-ASCII"), EAcuteUtf8, std::nullopt},
    {"AsciiAliasCsAsciiHighByteFails", QByteArray("text/plain; charset=csASCII"), QByteArray("\x80"), std::nullopt},
    {"EmptyBody", QByteArray("application/json"), QByteArray(), QString()},
    {"EmptyParameterAllowed", QByteArray("application/json;"), EAcuteUtf8, EAcute},
    {"FourByteSequence", QByteArray("application/json"), QByteArray("\xF0\x9F\x8E\xAF"), QString::fromUtf8("\xF0\x9F\x8E\xAF")},
    {"Latin1KeepsEveryByte", QByteArray("text/html; charset=iso-8859-1"), QByteArray("\xFF\x80", 2), QString(QChar(0xFF)) + QChar(0x80)},

    // Strict UTF-8.
    {"LoneContinuationByteFails", QByteArray("application/json"), QByteArray("a\x80"), std::nullopt},
    {"TruncatedSequenceFails", QByteArray("application/json"), QByteArray("a\xC3"), std::nullopt},
    {"OverlongSlashFails", QByteArray("application/json"), QByteArray("\xC0\xAF"), std::nullopt},
    {"OverlongThreeByteFails", QByteArray("application/json"), QByteArray("\xE0\x80\xAF"), std::nullopt},
    {"SurrogateFails", QByteArray("application/json"), QByteArray("\xED\xA0\x80"), std::nullopt},
    {"AboveUnicodeFails", QByteArray("application/json"), QByteArray("\xF4\x90\x80\x80"), std::nullopt},
    {"Latin1BytesUnderUtf8Fail", QByteArray("text/html; charset=utf-8"), QByteArray("caf\xE9"), std::nullopt},

    // Content types that cannot be parsed, whatever the body.
    {"EmptyContentTypeFails", QByteArray(""), QByteArray("x"), std::nullopt},
    {"NoSubtypeFails", QByteArray("text"), QByteArray("x"), std::nullopt},
    {"EmptySubtypeFails", QByteArray("text/"), QByteArray("x"), std::nullopt},
    {"ParameterWithoutValueFails", QByteArray("text/plain; charset"), QByteArray("x"), std::nullopt},
    {"ParameterEmptyValueFails", QByteArray("text/plain; charset="), QByteArray("x"), std::nullopt},
    {"UnclosedQuoteFails", QByteArray("text/plain; charset=\"utf-8"), QByteArray("x"), std::nullopt},
    {"SpaceInsideTypeFails", QByteArray("text /plain"), QByteArray("x"), std::nullopt},
    {"SpaceAroundEqualsFails", QByteArray("text/plain; charset = utf-8"), QByteArray("x"), std::nullopt},
    {"GarbageAfterTypeFails", QByteArray("text/plain garbage"), QByteArray("x"), std::nullopt},
};
// clang-format on

class DecodeHttpBody : public ::testing::TestWithParam<DecodeCase>
{ };

TEST_P(DecodeHttpBody, DecodesByContentType)
{
    const DecodeCase& c = GetParam();
    QString error;
    // The result is optional because an empty body is a success: it gives an empty string, which
    // must not be mistaken for a failure.
    const auto text = decodeHttpBody(c.contentType, c.body, &error);
    if (c.expected) {
        // Stops here on a failure, since the next line dereferences the result.
        ASSERT_TRUE(text.has_value()) << error.toStdString();
        EXPECT_EQ(*text, *c.expected);
    } else {
        // The message is evaluated only when the check fails, which is when there is a text to
        // dereference.
        EXPECT_FALSE(text.has_value()) << "decoded to " << text->toStdString();
        // A failed decode must also say why, whether the content type or the body was at fault.
        EXPECT_FALSE(error.isEmpty());
    }
}

// The generator names each test after its row instead of its index, so a failing row can be found,
// or run alone with a filter, by its name.
INSTANTIATE_TEST_SUITE_P(Table, DecodeHttpBody, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParseMediaType, KeepsParametersInOrderWithQuotedValuesUnescaped)
{
    // After C++ unescaping the boundary is written "a \"b\" ;c" with its quotes. The semicolon
    // inside them must not end the parameter, and each backslash pair stands for the character
    // after it.
    const auto mt = parseMediaType("Multipart/Form-Data; Boundary=\"a \\\"b\\\" ;c\"; x=1");
    ASSERT_TRUE(mt.has_value());
    // Type, subtype and parameter names come back in lower case, so callers can compare them
    // directly.
    EXPECT_EQ(mt->type, "multipart");
    EXPECT_EQ(mt->subtype, "form-data");
    // Guards the indexing below; a split at the quoted semicolon would be likely to change this
    // count.
    ASSERT_EQ(mt->parameters.size(), 2u);
    EXPECT_EQ(mt->parameters[0].first, "boundary");
    // The outer quotes and the backslashes are gone, while the inner quotes, the spaces and the
    // semicolon stay.
    EXPECT_EQ(mt->parameters[0].second, "a \"b\" ;c");
    EXPECT_EQ(mt->parameters[1].second, "1");
}

TEST(DecodeBytes, ErrorNamesTheOffendingOffset)
{
    QString error;
    // The byte FF can occur nowhere in UTF-8. The letters a, b and c take offsets 0 to 2, so the
    // error has to name offset 3, counted from zero.
    EXPECT_FALSE(decodeBytes(BodyCharset::Utf8, QByteArray("abc\xFF"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("offset 3"))) << error.toStdString();
}

} // namespace
