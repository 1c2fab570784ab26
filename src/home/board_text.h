// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

// A game's board as the screens show it: "Board 3" whether the web app sent
// "3" or "Board 3" (it sends both), "Board Stage" for "Stage"; empty for
// none. The text is otherwise kept as received.
QString boardText(const QString& board);
