// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

// Text from outside (a game's name, a member's name, a server's words) on
// its way to a terminal or a log line: every control character is written
// as a visible escape ("\u001b"), so a name holding ESC or BEL sequences
// cannot set a terminal's title, clear its screen or forge a log line.
// Tabs stay; line breaks become "\n" so that one value stays one line.
QString terminalSafe(const QString& text);
