// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/settings_parser.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using Pair = SettingsParser::Pair;
using Pairs = SettingsParser::Pairs;

// One line and the pair it must give. An empty `expected` means the line defines nothing, which
// differs from a pair with empty text: "KEY" gives no pair, while "KEY=" gives KEY with "".
struct LineCase
{
    const char* name;
    QString line;
    // Pairs that substitution may draw on, as if defined by lines above this one. A non-empty list
    // also keeps the case out of the whole-file test.
    Pairs earlier;
    std::optional<Pair> expected;
};

// GoogleTest prints a parameter through this operator when a case fails. It has to live in the
// namespace of LineCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const LineCase& c)
{
    return os << c.name;
}

// Takes UTF-16 literals so that invisible and non-ASCII characters can be written as escapes. The
// text is read up to its terminating zero, so a case cannot hold a NUL character.
QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}
Pair p(const QString& k, const QString& v)
{
    return {k, v};
}

// Shared by most substitution cases: with A defined as "one", the line "B=x${A}y" must give
// "xoney".
const Pairs EarlierA = {{"A", "one"}};

// clang-format off
const LineCase LineCases[] = {
    // Shape of a line
    {"plain", "KEY=value", {}, p("KEY", "value")},
    {"spaces around key and value", "  KEY  =  value  ", {}, p("KEY", "value")},
    {"value keeps later equals signs", "URL=http://h/?a=b=c", {}, p("URL", "http://h/?a=b=c")},
    {"key with inner space", "MY KEY=v", {}, p("MY KEY", "v")},
    {"key and equals only gives empty text", "KEY=", {}, p("KEY", "")},
    {"no equals sign", "KEY", {}, std::nullopt},
    {"empty line", "", {}, std::nullopt},
    {"white space only", u(u" \t\u3000"), {}, std::nullopt},
    {"empty key", "=value", {}, std::nullopt},

    // Comments
    {"whole-line comment", "# KEY=value", {}, std::nullopt},
    {"comment holding a quote and equals is a key", "# \"x\" = y", {}, p("# \"x\"", "y")},
    {"comment with apostrophe defines a key", "# it's KEY=v", {}, p("# it's KEY", "v")},
    {"unquoted value cut at hash", "KEY=a # note", {}, p("KEY", "a")},
    {"unquoted value cut at hash without space", "KEY=a#b", {}, p("KEY", "a")},
    {"unquoted value cut even with a quote after the hash", "KEY=a # \"b\"", {}, p("KEY", "a")},
    {"hash inside double quotes kept", "KEY=\"a # b\"", {}, p("KEY", "a # b")},
    {"hash inside quotes then a comment", "KEY=\"a#b\" # note", {}, p("KEY", "a#b")},
    {"value that is only a comment", "KEY=# nothing", {}, p("KEY", "")},

    // Quotes
    {"double quoted", "KEY=\"two words\"", {}, p("KEY", "two words")},
    {"single quoted", "KEY='two words'", {}, p("KEY", "two words")},
    {"text after closing quote dropped", "KEY=\"a\" trailing", {}, p("KEY", "a")},
    {"two double quotes are not quoting", "KEY=\"\"", {}, p("KEY", "\"\"")},
    {"two single quotes are not quoting", "KEY=''", {}, p("KEY", "''")},
    {"unclosed quote stays", "KEY=\"abc", {}, p("KEY", "\"abc")},
    {"mismatched quotes stay", "KEY=\"abc'", {}, p("KEY", "\"abc'")},
    {"quote in the middle stays", "KEY=a\"b\"", {}, p("KEY", "a\"b\"")},
    {"spaces inside quotes kept", "KEY=\"  padded  \"", {}, p("KEY", "  padded  ")},
    {"escaped double quotes", "KEY=\"say \\\"hi\\\"\"", {}, p("KEY", "say \"hi\"")},
    {"escaped single quote", "KEY='it\\'s'", {}, p("KEY", "it's")},
    {"backslash n in double quotes is a line feed", "KEY=\"a\\nb\"", {}, p("KEY", "a\nb")},
    {"backslash n in single quotes stays", "KEY='a\\nb'", {}, p("KEY", "a\\nb")},
    {"backslash n unquoted stays", "KEY=a\\nb", {}, p("KEY", "a\\nb")},
    {"line separator inside quotes defeats quoting", u(u"KEY=\"a\u2028b\""), {}, p("KEY", u(u"\"a\u2028b\""))},
    {"line separator stops the value comment", u(u"KEY=a #c\u2028d\""), {}, p("KEY", u(u"a #c\u2028d\""))},

    // Export word
    {"export and a space", "export KEY=v", {}, p("KEY", "v")},
    {"export directly followed by the key", "exportKEY=v", {}, p("KEY", "v")},
    {"export and two spaces", "export  KEY=v", {}, p("KEY", "v")},
    {"export in capitals is part of the key", "EXPORT KEY=v", {}, p("EXPORT KEY", "v")},
    {"export word alone leaves no key", "export =v", {}, std::nullopt},
    {"export only at the start", "MY_export KEY=v", {}, p("MY_export KEY", "v")},

    // Substitution
    {"dollar name", "B=$A", EarlierA, p("B", "one")},
    {"braced name", "B=${A}", EarlierA, p("B", "one")},
    {"opening brace alone", "B=${A", EarlierA, p("B", "one")},
    {"closing brace alone is consumed", "B=$A}", EarlierA, p("B", "one")},
    {"inside text", "B=x${A}y", EarlierA, p("B", "xoney")},
    {"double quoted substitutes", "B=\"<$A>\"", EarlierA, p("B", "<one>")},
    {"single quoted keeps the name", "B='$A'", EarlierA, p("B", "$A")},
    {"unknown name is empty", "B=[$LATER]", EarlierA, p("B", "[]")},
    {"names are case sensitive", "B=$a", EarlierA, p("B", "")},
    {"name runs over letters digits underscores", "B=$A_1x", {{"A_1x", "long"}, {"A", "short"}}, p("B", "long")},
    {"name stops at a non-ASCII letter", u(u"B=$A\u00EFve"), EarlierA, p("B", u(u"one\u00EFve"))},
    {"dollar without a name stays", "B=cost $5 $", EarlierA, p("B", "cost $5 $")},
    {"escaped dollar is kept and unescaped", "B=\\$A", EarlierA, p("B", "$A")},
    {"escaped braced dollar in double quotes", "B=\"\\${A}\"", EarlierA, p("B", "${A}")},
    {"substituted text is not scanned again", "B=$A", {{"A", "$C"}, {"C", "no"}}, p("B", "$C")},
    {"escape removal reaches substituted text", "B=$A", {{"A", "\\$C"}}, p("B", "$C")},
    {"the environment is not a source", "B=$HOME$PATH", {}, p("B", "")},

    // White space and line ends
    {"carriage return at the end", "KEY=value\r", {}, p("KEY", "value")},
    {"carriage return after quotes", "KEY=\"v\"\r", {}, p("KEY", "v")},
    {"byte-order mark at the start", u(u"\uFEFFKEY=value"), {}, p("KEY", "value")},
    {"Unicode white space trimmed", u(u"\u00A0KEY\u3000=\u2003value\u0085"), {}, p("KEY", "value")},
    {"byte-order mark alone", u(u"\uFEFF"), {}, std::nullopt},
};
// clang-format on

class ParseLine : public ::testing::TestWithParam<LineCase>
{ };

TEST_P(ParseLine, GivesTheExpectedPair)
{
    const LineCase& c = GetParam();
    const std::optional<Pair> got = SettingsParser::parseLine(c.line, c.earlier);
    // A mismatch ends the case here, since the checks below dereference both optionals. The
    // message copes with an empty `got` because that is one of the ways to fail.
    ASSERT_EQ(got.has_value(), c.expected.has_value())
        << "line: " << c.line.toStdString() << "\ngot key: " << (got ? got->first.toStdString() : "(none)");
    if (got) {
        EXPECT_EQ(got->first.toStdString(), c.expected->first.toStdString());
        EXPECT_EQ(got->second.toStdString(), c.expected->second.toStdString());
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique.
// Every other character becomes an underscore, so two case names that differ only in punctuation
// or spaces would collide: "dollar name" turns into "dollar_name".
INSTANTIATE_TEST_SUITE_P(Rules, ParseLine, ::testing::ValuesIn(LineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             std::string name;
                             // The cast matters because std::isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char* s = info.param.name; *s; ++s)
                                 name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             return name;
                         });

// The same lines, each behind a key that nothing else uses, run through
// `parse` as one file: the file gives exactly the pairs the lines give one by
// one, in order.
TEST(Parse, WholeFileGivesEveryLinesPairInOrder)
{
    QStringList lines;
    Pairs expected;
    for (const LineCase& c : LineCases) {
        if (!c.earlier.empty())
            continue; // substitution cases need their own earlier lines
        lines << c.line;
        // Lines without a pair still went into `lines`, so the file also shows that they disturb
        // nothing around them.
        if (c.expected)
            expected.push_back(*c.expected);
    }
    // Several table lines define KEY; only the first counts.
    Pairs firstOnly;
    // Reduces the list to the first pair for each key while keeping the order. Keys compare
    // exactly, so "KEY" and "EXPORT KEY" both stay, but of the many KEY lines only the first, with
    // "value", remains.
    for (const Pair& pair : expected) {
        bool seen = false;
        for (const Pair& kept : firstOnly)
            seen = seen || kept.first == pair.first;
        if (!seen)
            firstOnly.push_back(pair);
    }
    EXPECT_EQ(SettingsParser::parse(lines), firstOnly);
}

// A file already split into lines. A carriage return may still end a line, as in the CRLF case,
// because splitting takes away only the line feed.
struct FileCase
{
    const char* name;
    QStringList lines;
    Pairs expected;
};

// clang-format off
const FileCase FileCases[] = {
    {"first definition wins",
     {"A=1", "A=2", "B=$A"},
     {{"A", "1"}, {"B", "1"}}},
    {"a later duplicate is ignored entirely, substitution included",
     {"A=1", "B=x", "A=$B", "C=$A"},
     {{"A", "1"}, {"B", "x"}, {"C", "1"}}},
    {"substitution draws on earlier lines only",
     {"A=$B", "B=2", "C=${B}"},
     {{"A", ""}, {"B", "2"}, {"C", "2"}}},
    {"pairs in order of first definition",
     {"Z=26", "# comment", "", "A=1", "Z=0", "M=13"},
     {{"Z", "26"}, {"A", "1"}, {"M", "13"}}},
    {"a file saved with a byte-order mark and CRLF line ends",
     {u(u"\uFEFFA=1\r"), "export B=\"two words\"\r", "\r", "C='$A'\r"},
     {{"A", "1"}, {"B", "two words"}, {"C", "$A"}}},
    {"broken lines define nothing and change nothing else",
     {"A=1", "garbage", "=", "export", "B=\"unclosed", "C=${"},
     {{"A", "1"}, {"B", "\"unclosed"}, {"C", "${"}}},
};
// clang-format on

TEST(Parse, Files)
{
    for (const FileCase& c : FileCases)
        EXPECT_EQ(SettingsParser::parse(c.lines), c.expected) << c.name;
}

TEST(Parse, VeryLongLinesComplete)
{
    // A damaged file can hold a huge line; parsing it must neither crash nor
    // stall.
    const QString big(200000, QLatin1Char('x'));
    // Each line takes a different path: plain text, a quoted value with a comment behind it, a
    // value cut at a hash with a long comment, and a substitution of the long A. All four must
    // come out as the same 200000 characters.
    const Pairs got = SettingsParser::parse({"A=" + big, "B=\"" + big + "\" # c", "C=" + big + " #" + big, "D=$A"});
    // Has to hold before the indexing below, which would otherwise read past the end.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].second, big);
    EXPECT_EQ(got[1].second, big);
    EXPECT_EQ(got[2].second, big);
    EXPECT_EQ(got[3].second, big);
}

} // namespace

// The linear-time matchers against the format's regular expressions run by
// std::wregex (which is safe on short texts), over every short text drawn
// from the characters the patterns care about.
namespace {

using Patterns = SettingsParser::Patterns;

// ECMAScript "." written as a class: the library's "." also crosses U+2028/9.
const std::wregex LineComment(LR"(#[^'"]*$)");
// Takes leading spaces, the word, and at most one space after it. For "export  KEY" the match is 7
// characters long and the second space is left for trimming.
const std::wregex ExportWord(LR"(^ *export ?)");
// Group 1 is the quote character and group 2 the text between. The text needs at least one
// character and may not end in a backslash, so two bare quotes do not match and an escaped quote
// does not close. The ban on line ends covers all but the last character of the text: a quote, a
// line feed and a quote do match.
const std::wregex Quote(LR"(^(["'])([^\n\r\u2028\u2029]*?[^\\])\1)");
// Matches from the first hash that has no line end behind it. In "a #c" followed by U+2028 and "d"
// nothing matches, since the separator lies between the hash and the end.
const std::wregex ValueComment(LR"(#[^\n\r\u2028\u2029]*$)");
// Group 1 is an optional backslash, group 3 the name; the braces are optional independently of
// each other. The inner star is greedy, so the first round of the repeated group takes the whole
// name and group 3 holds all of it. "$5" does not match, because a name cannot start with a digit.
const std::wregex Reference(LR"((\\)?(\$)(?:\{)?([a-zA-Z_][A-Za-z0-9_]*)+(?:\})?)");

// Turns each code point into one wchar_t, so a position in the regex result equals the position in
// the original view. That holds for the texts used here, which stay below U+10000 and fit even a
// 16-bit wchar_t.
std::wstring wide(std::u32string_view s)
{
    return std::wstring(s.begin(), s.end());
}

// Texts of length 0..maxLength over `alphabet`, all of them (odometer order).
template <typename F> void forAllTexts(std::u32string_view alphabet, size_t maxLength, F&& check)
{
    std::u32string text;
    std::vector<size_t> digits;
    for (size_t length = 0; length <= maxLength; ++length) {
        // `digits` is a counter in base alphabet.size(), lowest place first. Length 0 gives one
        // empty text and then ends, because i equals length at once.
        digits.assign(length, 0);
        while (true) {
            text.resize(length);
            for (size_t i = 0; i < length; ++i)
                text[i] = alphabet[digits[i]];
            // The view points into `text`, which the next round overwrites, so the callback must
            // not keep it. An ASSERT inside a callback returns only from the callback; the
            // remaining texts are still checked.
            check(std::u32string_view(text));
            size_t i = 0;
            // Adds one with carry. With five characters, {4, 0} becomes {0, 1}: the first place
            // reaches 5, is reset, and the next one goes up. If each place rolls over, i ends at
            // length and this length is done. The bounds test comes first so that digits[i] is
            // never read past the end.
            while (i < length && ++digits[i] == alphabet.size())
                digits[i++] = 0;
            if (i == length)
                break;
        }
    }
}

size_t searchStart(const std::wregex& re, std::u32string_view s)
{
    // The match object holds iterators into this string, so it needs a named variable that lives
    // as long as `m`.
    const std::wstring w = wide(s);
    std::wsmatch m;
    return std::regex_search(w, m, re) ? size_t(m.position(0)) : Patterns::None;
}

TEST(Patterns, LineCommentMatchesTheExpression)
{
    // Five characters at lengths 0 to 6 make 19531 texts. The line feed is included because this
    // expression, unlike the one for value comments, lets a comment run across it.
    forAllTexts(U"#'\"a\n", 6, [](std::u32string_view s) {
        ASSERT_EQ(Patterns::lineComment(s), searchStart(LineComment, s)) << std::string(s.begin(), s.end());
    });
}

TEST(Patterns, ValueCommentMatchesTheExpression)
{
    forAllTexts(U"#a\r\u2028\"", 6,
                [](std::u32string_view s) { ASSERT_EQ(Patterns::valueComment(s), searchStart(ValueComment, s)); });
}

TEST(Patterns, ExportWordMatchesTheExpression)
{
    // Hand-picked texts instead of all short ones, since no text under six characters can match at
    // all. Zero can stand for "no match" because a real match is at least six long; "  export KEY"
    // gives 9.
    for (std::u32string_view s : {U"", U"export", U"exportKEY", U"export KEY", U"export  KEY", U"  export KEY",
                                  U"xexport", U"expor", U"EXPORT KEY", U" ", U"export\tKEY", U"exporting"}) {
        const std::wstring w = wide(s);
        std::wsmatch m;
        const size_t want = std::regex_search(w, m, ExportWord) ? size_t(m.length(0)) : 0;
        EXPECT_EQ(Patterns::exportWord(s), want) << std::string(s.begin(), s.end());
    }
}

TEST(Patterns, QuoteMatchesTheExpression)
{
    // Six characters at lengths 0 to 7 make 335923 texts, enough for escaped quotes, mixed quotes
    // and line feeds between quotes.
    forAllTexts(U"\"'\\a\n", 7, [](std::u32string_view s) {
        const std::wstring w = wide(s);
        std::wsmatch m;
        const bool matches = std::regex_search(w, m, Quote);
        const auto got = Patterns::quoted(s);
        ASSERT_EQ(got.has_value(), matches) << std::string(s.begin(), s.end());
        if (got) {
            // The inner text is compared raw, with its backslashes still in place: removing
            // escapes is not part of matching.
            ASSERT_EQ(wide(got->inner), m[2].str());
            ASSERT_EQ(wchar_t(got->quote), m[1].str()[0]);
        }
    });
}

TEST(Patterns, ReferenceMatchesTheExpression)
{
    forAllTexts(U"\\${}a1_", 6, [](std::u32string_view s) {
        const std::wstring w = wide(s);
        size_t from = 0;
        // Walks the matches of the expression and of `reference` side by side. Positions count
        // from the start of the whole text, not from `from`: "$a}$a" gives 0 to 3, then 3 to 5.
        for (std::wsregex_iterator it(w.begin(), w.end(), Reference), end; it != end; ++it) {
            const auto got = Patterns::reference(s, from);
            ASSERT_TRUE(got.has_value()) << std::string(s.begin(), s.end());
            // An escaped reference begins at its backslash, so for "\$a" the range is 0 to 3 and
            // `escaped` is true.
            ASSERT_EQ(got->begin, size_t(it->position(0)));
            ASSERT_EQ(got->end, size_t(it->position(0) + it->length(0)));
            ASSERT_EQ(got->escaped, (*it)[1].matched);
            ASSERT_EQ(wide(got->name), (*it)[3].str());
            from = got->end;
        }
        // After the last match there must be nothing more to find. For a text without a match,
        // `from` is still 0 and this is the only check.
        ASSERT_FALSE(Patterns::reference(s, from).has_value()) << std::string(s.begin(), s.end());
    });
}

} // namespace
