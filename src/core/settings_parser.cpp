// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/settings_parser.h"

#include <string>

using Patterns = SettingsParser::Patterns;

namespace {

using U32 = std::u32string;
using View = std::u32string_view;

// ECMAScript's "." matches anything but these.
bool isLineTerminator(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

bool isNameStart(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_';
}

// ECMAScript's \w: ASCII letters, digits and underscore only.
bool isWordChar(char32_t c)
{
    return isNameStart(c) || (c >= U'0' && c <= U'9');
}

View trim(View s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && SettingsParser::isWhiteSpace(s[begin]))
        ++begin;
    while (end > begin && SettingsParser::isWhiteSpace(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

U32 toU32(const QString& s)
{
    return s.toStdU32String();
}
QString fromU32(View s)
{
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

void replaceAll(U32& text, View from, View to)
{
    for (size_t at = text.find(from); at != U32::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

const QString* lookup(const SettingsParser::Pairs& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first == key)
            return &p.second;
    return nullptr;
}

// Each reference is replaced by the value of an earlier key (empty when there
// is none), left to right; what is put in is not scanned again. A reference
// with a backslash in front stays as written.
U32 substitute(View value, const SettingsParser::Pairs& earlier)
{
    U32 out;
    size_t last = 0;
    while (auto ref = Patterns::reference(value, last)) {
        out.append(value.substr(last, ref->begin - last));
        if (ref->escaped)
            out.append(value.substr(ref->begin, ref->end - ref->begin));
        else if (const QString* v = lookup(earlier, fromU32(ref->name)))
            out += toU32(*v);
        last = ref->end;
    }
    out.append(value.substr(last));
    return out;
}

} // namespace

size_t Patterns::lineComment(View s)
{
    // The first "#" that has no quotation mark anywhere after it.
    const size_t lastQuote = s.find_last_of(U"'\"");
    const size_t from = lastQuote == None ? 0 : lastQuote + 1;
    return s.find(U'#', from);
}

size_t Patterns::exportWord(View s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == U' ')
        ++i;
    if (s.substr(i, 6) != U"export")
        return 0;
    i += 6;
    if (i < s.size() && s[i] == U' ')
        ++i;
    return i;
}

std::optional<Patterns::Quoted> Patterns::quoted(View s)
{
    if (s.empty() || (s[0] != U'"' && s[0] != U'\''))
        return std::nullopt;
    const char32_t quote = s[0];
    // Shortest inner text s[1..k-1]: its last character is not a backslash,
    // the ones before it (".*?") are no line terminators, and s[k] closes.
    for (size_t k = 2; k < s.size(); ++k) {
        if (s[k] == quote && s[k - 1] != U'\\')
            return Quoted{quote, s.substr(1, k - 1)};
        if (isLineTerminator(s[k - 1]))
            break;
    }
    return std::nullopt;
}

size_t Patterns::valueComment(View s)
{
    // The first "#" with no line terminator after it.
    size_t from = 0;
    for (size_t i = s.size(); i > 0; --i) {
        if (isLineTerminator(s[i - 1])) {
            from = i;
            break;
        }
    }
    return s.find(U'#', from);
}

std::optional<Patterns::Reference> Patterns::reference(View s, size_t from)
{
    // A name (with its optional braces) after the "$" at `dollar`; the
    // opening brace is taken only when a name follows it.
    const auto nameAfter = [&](size_t dollar, size_t begin, bool escaped) -> std::optional<Reference> {
        size_t at = dollar + 1;
        if (at < s.size() && s[at] == U'{' && at + 1 < s.size() && isNameStart(s[at + 1]))
            ++at;
        if (at >= s.size() || !isNameStart(s[at]))
            return std::nullopt;
        size_t end = at + 1;
        while (end < s.size() && isWordChar(s[end]))
            ++end;
        const View name = s.substr(at, end - at);
        if (end < s.size() && s[end] == U'}')
            ++end;
        return Reference{begin, end, escaped, name};
    };
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == U'\\' && i + 1 < s.size() && s[i + 1] == U'$') {
            if (auto ref = nameAfter(i + 1, i, true))
                return ref;
        } else if (s[i] == U'$') {
            if (auto ref = nameAfter(i, i, false))
                return ref;
        }
    }
    return std::nullopt;
}

bool SettingsParser::isWhiteSpace(char32_t c)
{
    switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

std::optional<SettingsParser::Pair> SettingsParser::parseLine(const QString& lineText, const Pairs& earlierPairs)
{
    const U32 whole = toU32(lineText);
    View line(whole);
    line = trim(line.substr(0, Patterns::lineComment(line)));
    const size_t eq = line.find(U'=');
    if (line.empty() || eq == View::npos)
        return std::nullopt;

    View rawKey = line.substr(0, eq);
    const View key = trim(rawKey.substr(Patterns::exportWord(rawKey)));
    if (key.empty())
        return std::nullopt;

    const View rawValue = trim(line.substr(eq + 1));
    U32 value;
    if (const auto q = Patterns::quoted(rawValue)) {
        value = U32(q->inner);
        if (q->quote == U'\'') {
            replaceAll(value, U"\\'", U"'");
            return Pair{fromU32(key), fromU32(value)};
        }
        replaceAll(value, U"\\\"", U"\"");
        replaceAll(value, U"\\n", U"\n");
    } else {
        value = U32(trim(rawValue.substr(0, Patterns::valueComment(rawValue))));
    }

    value = substitute(value, earlierPairs);
    replaceAll(value, U"\\$", U"$");
    return Pair{fromU32(key), fromU32(value)};
}

SettingsParser::Pairs SettingsParser::parse(const QStringList& lines)
{
    Pairs pairs;
    for (const QString& line : lines) {
        std::optional<Pair> pair = parseLine(line, pairs);
        if (pair && !lookup(pairs, pair->first))
            pairs.push_back(std::move(*pair));
    }
    return pairs;
}
