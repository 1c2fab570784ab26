// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/board_text.h"

// Trims the text and puts "Board " in front unless it already begins with "board" in any letter
// case: " 3 " becomes "Board 3", "BOARD 3" stays as it is.
QString boardText(const QString& board)
{
    const QString trimmed = board.trimmed();
    if (trimmed.isEmpty())
        return {};
    return trimmed.startsWith(QStringLiteral("board"), Qt::CaseInsensitive) ? trimmed
                                                                            : QStringLiteral("Board ") + trimmed;
}
