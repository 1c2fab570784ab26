// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "desk/connection_supervisor.h"

#include <QList>
#include <QString>

// Everything the diagnostics view shows, as plain values.
struct DiagnosticsFacts
{
    QString version;
    QString settingsFile; // empty: the built-in defaults
    QString apiAddress;
    QString websocketAddress;
    QString account; // who is signed in: "Ada (account 42)"
    QString chosenPrinter; // empty: none chosen
    QString printerState; // "ready", the problem, or empty: not looked at yet
    QString logFile; // empty: this run keeps no log
    QString keepAwake; // "Keeping this computer awake: …"; empty: not known
    QString connectionStatus;
    QString connectionReason;
    QList<ConnectionChange> connectionChanges; // oldest first
};

// One line for a change of the connection card, as the view lists it, in
// whole sentences: "2026-12-15 14:32:05  Disconnected. App key does not exist."
QString connectionChangeLine(const ConnectionChange& change);

// `text` as a sentence of its own: capitalised, ending in a full stop unless
// it ends in one already (or in "..." or "?").
QString asSentence(const QString& text);

// The report "Copy report" puts on the clipboard: plain text a person can
// paste into a message. It holds addresses and names, never a token.
QString diagnosticsReport(const DiagnosticsFacts& facts);
