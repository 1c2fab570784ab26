// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "printers/card_routing.h"

namespace {

const PrinterInfo* listed(const std::vector<PrinterInfo>& printers, const QString& url)
{
    for (const PrinterInfo& p : printers)
        if (p.url == url)
            return &p;
    return nullptr;
}

QString cardName(const QString& gameName)
{
    return gameName.isEmpty() ? QStringLiteral("A card") : gameName;
}

} // namespace

QString boardLabel(const QString& boardText)
{
    const BoardKey key = boardKeyOf(boardText);
    if (key.number)
        return QStringLiteral("Board ") + QString::number(*key.number);
    return boardText.trimmed();
}

QString notListedText()
{
    return QStringLiteral("not listed by the print service");
}

CardDestination destinationFor(const QString& gameName, const QString& boardText, const RoutingInput& input)
{
    CardDestination out;
    const BoardRoute* route = input.routes.routeFor(boardText);
    if (!route) {
        out.printer = input.chosen;
        return out;
    }
    PrinterInfo target;
    target.url = route->printerUrl;
    target.name = route->printerUrl;
    QString problem = input.problems.value(route->printerUrl);
    if (const PrinterInfo* known = listed(input.printers, route->printerUrl))
        target = *known;
    else if (!input.printers.empty())
        problem = notListedText();
    out.route = boardLabel(boardText) + QStringLiteral(" → ") + target.name;

    const bool unreachable = problem == notListedText();
    const bool canFallBack =
        route->fallbackToDefault && input.chosen && input.chosen->url != route->printerUrl && !problem.isEmpty();
    if (canFallBack) {
        out.printer = input.chosen;
        out.route += QStringLiteral(" (") + problem + QStringLiteral("), sent to ") + input.chosen->name;
        out.fellBack = QStringLiteral("%1 went to %2: %3 cannot print (%4)")
                           .arg(cardName(gameName), input.chosen->name, target.name, problem);
        return out;
    }
    if (unreachable) {
        // A queue the print service does not know would refuse the job; the
        // card is filed as failed with a red notice rather than lost.
        out.failure = QStringLiteral("%1 was not printed: the printer for %2, %3, is %4")
                          .arg(cardName(gameName), boardLabel(boardText), target.name, notListedText());
        return out;
    }
    // A printer that is paused or out of paper keeps the card in its line, as
    // the chosen printer does: it prints once the printer is back.
    out.printer = target;
    return out;
}
