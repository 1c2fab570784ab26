// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Turns the lines of a settings file into ordered key-value pairs. Lines
// that do not fit the syntax define nothing; parsing never fails.
class SettingsParser
{
public:
    using Pair = std::pair<QString, QString>;
    using Pairs = std::vector<Pair>;

    // Pairs in the order their keys were first defined; a later line with a
    // key already defined is ignored entirely.
    static Pairs parse(const QStringList& lines);

    // The pair one line defines, if any. `earlierPairs` (the pairs of the
    // lines before it) are all that "$NAME" can refer to.
    static std::optional<Pair> parseLine(const QString& line, const Pairs& earlierPairs);

    // Unicode white space and the byte-order mark U+FEFF.
    static bool isWhiteSpace(char32_t c);

    // The format is defined by five ECMAScript regular expressions. These
    // matchers give exactly what each expression gives on a whole line or
    // value (code points, no multi-line mode), in time linear in the length
    // of the text: a backtracking regex engine would run out of stack on a
    // long line of a damaged file.
    struct Patterns
    {
        static constexpr size_t None = std::u32string_view::npos;

        // #[^'"]*$  -> where the match starts, or None.
        static size_t lineComment(std::u32string_view s);
        // ^ *export ?  -> length of the match at the start (0: none).
        static size_t exportWord(std::u32string_view s);
        // ^(["'])(.*?[^\\])\1  -> the inner text (group 2), when it matches.
        struct Quoted
        {
            char32_t quote;
            std::u32string_view inner;
        };
        static std::optional<Quoted> quoted(std::u32string_view s);
        // #.*$  -> where the match starts, or None.
        static size_t valueComment(std::u32string_view s);
        // (\\)?(\$)(?:{)?([a-zA-Z_][\w]*)+(?:})?  -> the first match at or
        // after `from`.
        struct Reference
        {
            size_t begin;
            size_t end;
            bool escaped; // group 1 matched
            std::u32string_view name; // group 3
        };
        static std::optional<Reference> reference(std::u32string_view s, size_t from);
    };
};
