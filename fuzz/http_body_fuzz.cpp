// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Any Content-Type (first line) with any body through the HTTP body decoder.
#include "core/http_body.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SplitInput input = splitAtFirstNewline(data, size);
    QString error;
    const std::optional<BodyCharset> charset = charsetForContentType(input.head, &error);
    const std::optional<QString> text = decodeHttpBody(input.head, input.rest, &error);
    // A content type that does not parse refuses every body; ISO-8859-1
    // takes any bytes; only UTF-8 and US-ASCII can refuse them.
    if ((!charset && text) || (charset && *charset == BodyCharset::Latin1 && !text))
        __builtin_trap();
    if (!text)
        return 0;
    // What decodes strictly encodes back to the same bytes.
    const QByteArray back = *charset == BodyCharset::Utf8 ? text->toUtf8() : text->toLatin1();
    if (back != input.rest)
        __builtin_trap();
    return 0;
}
