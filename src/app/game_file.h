// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "scorecard/game.h"

#include <QString>

#include <optional>

// The game that `render` and `print` take: a JSON object in a file, or on
// standard input for "-". Both commands give the same message and the same
// exit status for the same bad input.
constexpr int BadGameExitStatus = 2;

// Fails with one line naming the input and what is wrong with it.
std::optional<Game> readGameFile(const QString& input, QString* error);
