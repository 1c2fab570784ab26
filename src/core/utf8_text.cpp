// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/utf8_text.h"

namespace {

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

// Reads one sequence per turn: the lead byte says how many continuation bytes follow, their
// payload bits gather in `cp`, and the result is appended as UTF-16. The first bad sequence ends
// the call with nullopt; empty input gives an empty string.
std::optional<QString> decodeUtf8(const QByteArray& bytes, QString* error)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.append(QChar(c));
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. `min` catches
        // the longer ones: E0 80 AF decodes to 0x2F, below 0x800.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            fail(error, QStringLiteral("Invalid UTF-8 byte 0x%1 at offset %2").arg(c, 2, 16, QLatin1Char('0')).arg(i));
            return std::nullopt;
        }
        // Checked before reading ahead: with i = 4, extra = 2 and n = 6 the last byte would be
        // p[6], past the data.
        if (i + extra >= n) {
            fail(error, QStringLiteral("Truncated UTF-8 sequence at offset %1").arg(i));
            return std::nullopt;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80) {
                fail(error, QStringLiteral("Invalid UTF-8 sequence at offset %1").arg(i));
                return std::nullopt;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            fail(error, QStringLiteral("Invalid UTF-8 sequence at offset %1").arg(i));
            return std::nullopt;
        }
        // QChar holds 16 bits, so U+1F600 goes out as the pair D83D DE00.
        if (cp >= 0x10000) {
            const char32_t v = cp;
            out.append(QChar::highSurrogate(v));
            out.append(QChar::lowSurrogate(v));
        } else {
            out.append(QChar(static_cast<char16_t>(cp)));
        }
        i += extra + 1;
    }
    return out;
}
