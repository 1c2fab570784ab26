// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/terminal_text.h"

#include <gtest/gtest.h>

namespace {

// Runs terminalSafe over a table of inputs and compares each result with the exact text expected:
// control characters, the C1 one included, become visible escapes, while a tab and printable
// non-ASCII text pass through.
struct Case
{
    const char* what;
    QString in;
    QString out;
};

} // namespace

TEST(TerminalText, ControlCharactersAreWrittenAsVisibleEscapes)
{
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\x07B" would be one character, 0x7b, not BEL and then B.
    const Case cases[] = {
        {"plain text stays as it is", QStringLiteral("Final · Board 3 — Ünal"), QStringLiteral("Final · Board 3 — Ünal")},
        {"a title-setting sequence", QStringLiteral("A\x1b]0;pwned\x07" "B"), QStringLiteral("A\\u001b]0;pwned\\u0007B")},
        {"a screen clear", QStringLiteral("\x1b[2J\x1b[H"), QStringLiteral("\\u001b[2J\\u001b[H")},
        {"the one-character CSI of C1", QString(QChar(0x9b)) + QStringLiteral("2J"), QStringLiteral("\\u009b2J")},
        {"DEL", QStringLiteral("a\x7f" "b"), QStringLiteral("a\\u007fb")},
        {"line breaks keep one value on one line", QStringLiteral("a\r\nb"), QStringLiteral("a\\r\\nb")},
        {"a tab stays", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {"NUL", QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("\\u0000x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminalSafe(c.in), c.out) << c.what;
}
