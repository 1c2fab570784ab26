// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "scorecard/card_text_limit.h"

QString boundedCardText(const QString& text)
{
    // Composing first costs time in the length of the text: a few code
    // units per kept character are enough for any real combining sequence.
    constexpr qsizetype RawLimit = qsizetype(MaxCardTextChars) * 4;
    QString composed = (text.size() > RawLimit ? text.left(RawLimit) : text).normalized(QString::NormalizationForm_C);
    qsizetype units = 0;
    for (int chars = 0; units < composed.size() && chars < MaxCardTextChars; ++chars)
        units += composed.at(units).isHighSurrogate() && units + 1 < composed.size() ? 2 : 1;
    composed.truncate(units);
    return composed;
}

Game boundedForCard(const Game& game)
{
    Game bounded = game;
    for (QString* text : {&bounded.name, &bounded.tournamentName, &bounded.eventName, &bounded.board, &bounded.player1,
                          &bounded.player2, &bounded.writer, &bounded.legs})
        *text = boundedCardText(*text);
    return bounded;
}
