// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/station_headline.h"

#include "home/station_status.h"

#include <QRegularExpression>

#include <array>

namespace {

struct Lead
{
    QString start; // how the band's line starts
    QString word;
    QString hint;
};

// Longest first where one start begins another ("Not printing boards" before
// "Not printing").
const std::array<Lead, 8>& leads()
{
    static const std::array<Lead, 8> table = {{
        {QStringLiteral("Ready"), StationHeadline::ReadyWord, QStringLiteral("Cards sent now print.")},
        {QStringLiteral("Not receiving print requests"), QStringLiteral("NOT RECEIVING"),
         QStringLiteral("Cards sent now do not reach this station.")},
        {QStringLiteral("Not printing boards"), QStringLiteral("NOT PRINTING"),
         QStringLiteral("Some boards' cards are not printed.")},
        {QStringLiteral("Not printing"), QStringLiteral("NOT PRINTING"),
         QStringLiteral("Cards sent now are not printed.")},
        {QStringLiteral("Printer not printing"), QStringLiteral("NOT PRINTING"),
         QStringLiteral("Cards wait in the printer's queue.")},
        {QStringLiteral("Printer paused"), QStringLiteral("PRINTER PAUSED"),
         QStringLiteral("Cards wait in the printer's queue.")},
        {QStringLiteral("Cards held"), QStringLiteral("CARDS HELD"),
         QStringLiteral("Print requests wait for an answer in the station's window.")},
        {QStringLiteral("Boards "), QStringLiteral("CHECK BOARDS"),
         QStringLiteral("Some boards' cards do not print where they should.")},
    }};
    return table;
}

} // namespace

StationHeadline headlineFor(Tone tone, const QString& text)
{
    for (const Lead& lead : leads())
        if (text.startsWith(lead.start))
            return {lead.word, tone, lead.hint};
    // The cards in doubt start with their count.
    static const QRegularExpression doubtful(QStringLiteral("^\\d+ cards? may not have printed"));
    if (doubtful.match(text).hasMatch())
        return {QStringLiteral("CHECK CARDS"), tone, QStringLiteral("Some cards may not have printed.")};
    // A line this table does not know yet: its colour still says whether
    // all is well, never its words.
    if (tone == Tone::Green)
        return {StationHeadline::ReadyWord, tone, QStringLiteral("Cards sent now print.")};
    return {QStringLiteral("CHECK STATION"), tone, QStringLiteral("See the station's window.")};
}

StationHeadline headlineOf(const StationStatus& status)
{
    StationHeadline headline = headlineFor(status.tone(), status.text());
    // The band names its state itself: told outside, the word is the one on
    // the band, so the tray and the window never disagree.
    if (!status.word().isEmpty())
        headline.word = status.word();
    return headline;
}
