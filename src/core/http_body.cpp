// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/http_body.h"

#include "core/utf8_text.h"

#include <array>

namespace {

// Turns the bytes of an HTTP body into text according to its Content-Type header. decodeHttpBody
// has charsetForContentType pick the character set, which relies on parseMediaType to read the
// header with a Cursor in one pass from left to right, and then gives the bytes to decodeBytes. A
// malformed header or a byte the character set does not allow ends in nullopt, with the reason in
// `error` where the caller passed one.
bool isTchar(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~': return true;
    default: return false;
    }
}

bool isOws(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// Characters allowed inside a quoted-string besides the escapes.
bool isQdtext(unsigned char c)
{
    return c == '\t' || c == ' ' || c == 0x21 || (c >= 0x23 && c <= 0x5B) || (c >= 0x5D && c <= 0x7E) || c >= 0x80;
}

// Wider than isQdtext by the quote and the backslash, the two characters that can stand in a
// quoted string only when escaped. Control characters other than tab are refused even behind a
// backslash.
bool isQuotedPairChar(unsigned char c)
{
    return c == '\t' || (c >= 0x20 && c <= 0x7E) || c >= 0x80;
}

// A reading position over bytes it does not own: the viewed text must outlive the cursor. peek()
// does not check for the end, so atEnd() has to be asked first.
class Cursor
{
public:
    explicit Cursor(QByteArrayView text)
        : m_text(text)
    { }
    bool atEnd() const { return m_pos >= m_text.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(m_text[m_pos]); }
    qsizetype pos() const { return m_pos; }
    void skipOws()
    {
        while (!atEnd() && isOws(peek()))
            ++m_pos;
    }
    // Gives back an empty array and stays where it is when the next byte is no token character;
    // the parser takes that as a missing part.
    QByteArray token()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && isTchar(peek()))
            ++m_pos;
        return m_text.sliced(start, m_pos - start).toByteArray();
    }
    // Moves on only when the character matches, so after a mismatch pos() still points at the
    // unexpected byte for the error message.
    bool take(char c)
    {
        if (atEnd() || peek() != static_cast<unsigned char>(c))
            return false;
        ++m_pos;
        return true;
    }
    // After the opening quote; false when the string is not closed properly.
    bool quotedRest(QByteArray* out)
    {
        // Unescapes while reading: the rest a\"b" yields a"b. What was read before a failure stays
        // in `out`, so the result counts only when this returns true.
        while (!atEnd()) {
            const unsigned char c = peek();
            ++m_pos;
            if (c == '"')
                return true;
            if (c == '\\') {
                // The end is tested first because a backslash may be the last byte, with nothing
                // behind it to peek at.
                if (atEnd() || !isQuotedPairChar(peek()))
                    return false;
                out->append(static_cast<char>(peek()));
                ++m_pos;
            } else if (isQdtext(c)) {
                out->append(static_cast<char>(c));
            } else {
                return false;
            }
        }
        return false;
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString describe(QByteArrayView value, qsizetype pos, const char* what)
{
    // Latin-1 maps each byte to one character, so the zero-based byte position also fits the
    // header text as quoted in the message.
    return QStringLiteral("Invalid content type \"%1\": %2 at position %3")
        .arg(QString::fromLatin1(value.data(), value.size()), QLatin1String(what))
        .arg(pos);
}

// Registered names and aliases of the three character sets we decode
// (IANA character-sets registry), compared without regard to letter case.
constexpr std::array<const char*, 2> Utf8Names = {"utf-8", "csutf8"};
constexpr std::array<const char*, 9> Latin1Names = {
    "iso_8859-1:1987", "iso-ir-100", "iso_8859-1", "iso-8859-1", "latin1", "l1", "ibm819", "cp819", "csisolatin1"};
constexpr std::array<const char*, 10> AsciiNames = {
    "us-ascii",  "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986", "iso_646.irv:1991",
    "iso646-us", "us",       "ibm367",         "cp367",          "csascii"};

// Compares exactly, so the caller lowers the name first and entries in the tables must be lower
// case.
template <size_t N> bool named(const QByteArray& lower, const std::array<const char*, N>& names)
{
    for (const char* n : names)
        if (lower == n)
            return true;
    return false;
}

} // namespace

std::optional<QByteArray> MediaType::parameter(QByteArrayView name) const
{
    // Runs through to the end so that the last of several equal names wins: "charset=utf-8;
    // charset=latin1" gives latin1. Names are stored in lower case, so `name` must be too.
    std::optional<QByteArray> found;
    for (const auto& [n, v] : parameters)
        if (n == name)
            found = v;
    return found;
}

std::optional<MediaType> parseMediaType(QByteArrayView value, QString* error)
{
    Cursor in(value);
    MediaType mt;
    in.skipOws();
    // Type, subtype and parameter names are lowered, but parameter values keep their case:
    // Text/HTML; Charset="UTF-8" is stored as text, html and charset with the value UTF-8.
    mt.type = in.token().toLower();
    if (mt.type.isEmpty()) {
        fail(error, describe(value, in.pos(), "expected a type"));
        return std::nullopt;
    }
    if (!in.take('/')) {
        fail(error, describe(value, in.pos(), "expected \"/\""));
        return std::nullopt;
    }
    mt.subtype = in.token().toLower();
    if (mt.subtype.isEmpty()) {
        fail(error, describe(value, in.pos(), "expected a subtype"));
        return std::nullopt;
    }
    in.skipOws();
    // Each pass starts at a semicolon, with white space already skipped. "text/plain x" therefore
    // fails at position 11, where the x stands.
    while (!in.atEnd()) {
        if (!in.take(';')) {
            fail(error, describe(value, in.pos(), "expected \";\""));
            return std::nullopt;
        }
        in.skipOws();
        // An empty parameter ("text/plain;" or ";;") is allowed by the grammar.
        if (in.atEnd() || in.peek() == ';')
            continue;
        QByteArray name = in.token().toLower();
        if (name.isEmpty()) {
            fail(error, describe(value, in.pos(), "expected a parameter name"));
            return std::nullopt;
        }
        // No white space is skipped on either side of the equals sign, so "charset =utf-8" and
        // "charset= utf-8" are both refused.
        if (!in.take('=')) {
            fail(error, describe(value, in.pos(), "expected \"=\""));
            return std::nullopt;
        }
        QByteArray parameterValue;
        // A quoted value may be empty, while an unquoted one must have at least one character.
        if (in.take('"')) {
            if (!in.quotedRest(&parameterValue)) {
                fail(error, describe(value, in.pos(), "malformed quoted string"));
                return std::nullopt;
            }
        } else {
            parameterValue = in.token();
            if (parameterValue.isEmpty()) {
                fail(error, describe(value, in.pos(), "expected a parameter value"));
                return std::nullopt;
            }
        }
        mt.parameters.emplace_back(std::move(name), std::move(parameterValue));
        in.skipOws();
    }
    return mt;
}

std::optional<BodyCharset> charsetForContentType(const std::optional<QByteArray>& contentType, QString* error)
{
    if (!contentType)
        return BodyCharset::Latin1; // application/octet-stream, no charset
    const auto mt = parseMediaType(*contentType, error);
    if (!mt)
        return std::nullopt;
    const auto charset = mt->parameter("charset");
    // Only exactly application/json defaults to UTF-8; a type such as application/problem+json
    // without a charset is read as Latin-1.
    if (!charset)
        return (mt->type == "application" && mt->subtype == "json") ? BodyCharset::Utf8 : BodyCharset::Latin1;
    const QByteArray lower = charset->toLower();
    if (named(lower, Utf8Names))
        return BodyCharset::Utf8;
    // ASCII is kept apart from Latin-1, although its valid bytes decode alike, so that decodeBytes
    // can refuse bytes above 127.
    if (named(lower, AsciiNames))
        return BodyCharset::Ascii;
    if (named(lower, Latin1Names))
        return BodyCharset::Latin1;
    return BodyCharset::Latin1; // any other charset is read as ISO-8859-1 too
}

std::optional<QString> decodeBytes(BodyCharset charset, const QByteArray& bytes, QString* error)
{
    // This branch cannot fail, as each byte value is a Latin-1 character.
    if (charset == BodyCharset::Latin1)
        return QString::fromLatin1(bytes);
    if (charset == BodyCharset::Ascii) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        const qsizetype n = bytes.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Stops at the first byte outside ASCII: 0xE9 as the fourth byte is reported as 0xe9
            // at offset 3.
            if (p[i] > 127) {
                fail(error,
                     QStringLiteral("Invalid US-ASCII byte 0x%1 at offset %2")
                         .arg(p[i], 2, 16, QLatin1Char('0'))
                         .arg(i));
                return std::nullopt;
            }
        }
        return QString::fromLatin1(bytes);
    }
    return decodeUtf8(bytes, error);
}

std::optional<QString> decodeHttpBody(const std::optional<QByteArray>& contentType, const QByteArray& body,
                                      QString* error)
{
    const auto charset = charsetForContentType(contentType, error);
    // A header that cannot be parsed refuses the whole body, whatever its bytes are; a missing
    // header does not, and the body is read as Latin-1.
    if (!charset)
        return std::nullopt;
    return decodeBytes(*charset, body, error);
}
