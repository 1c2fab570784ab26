// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <optional>

// The user's folders by the XDG base-directory rules, read from the process
// environment: a variable that is unset, empty or not an absolute path is
// ignored in favour of its default.

// $XDG_STATE_HOME, else ~/.local/state.
QString userStateFolder();

// The station's own folder under either of them.
inline const QString StationFolderName = QStringLiteral("brindlecot-print-station");

// The station's folder in the user's runtime folder ($XDG_RUNTIME_DIR, else
// Qt's RuntimeLocation: <temp>/runtime-<user>), where the one-instance lock
// and socket live.
struct RuntimeFolder
{
    QString path; // the station's folder, or the runtime folder that was refused
    // Why it cannot be trusted, for the user; empty when it can.
    QString problem;
};

// Both the runtime folder and the station's folder in it must be this
// user's alone: in a shared temporary folder another user could otherwise
// make them first, and with them decide whether the station starts. The
// station's folder is created (0700) when missing; nothing is ever loosened
// or taken over.
RuntimeFolder stationRuntimeFolder();
