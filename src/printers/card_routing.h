// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "printers/board_routes.h"
#include "printers/printer_info.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// Where one card goes, and what the user and the history are told about it.
struct CardDestination
{
    // None: the card cannot be printed (`failure` says why, or no route
    // names its board and no printer is chosen).
    std::optional<PrinterInfo> printer;
    // The route that chose the printer, as the history shows it ("Board 9 →
    // Printer at the bar"); empty when the card went to the chosen printer
    // because no route names its board.
    QString route;
    // The route's printer could not print and the card went to the chosen
    // printer instead: the orange notice that says where it went.
    QString fellBack;
    // The card's route names a printer it cannot reach and has no fallback:
    // the red notice, and the history's answer.
    QString failure;
};

// What decides a card's printer, kept a plain function of the card, the
// routes and what is known of the printers, so anything that must choose
// between printing here or elsewhere can ask it first.
struct RoutingInput
{
    const BoardRoutes& routes;
    // The printers as last listed; empty when none was listed yet (then a
    // route's printer is taken at its word).
    const std::vector<PrinterInfo>& printers;
    const std::optional<PrinterInfo>& chosen; // the default printer
    // Why a printer cannot print now, by URL; printers that can are absent.
    const QHash<QString, QString>& problems;
};

CardDestination destinationFor(const QString& gameName, const QString& boardText, const RoutingInput& input);

// "Board 9" for a numbered board, else the board's text as written.
QString boardLabel(const QString& boardText);

// The lasting problem of a route's printer that the print service does not
// list (deleted, renamed, or not set up yet on this machine).
QString notListedText();
