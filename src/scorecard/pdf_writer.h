// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "scorecard/scorecard_layout.h"

#include <QByteArray>

namespace scorecard {

// Draws a finished layout on one page of the card's size, in the standard
// Courier faces (not embedded, WinAnsi), and returns the PDF document.
// Throws std::runtime_error only if the PDF library itself fails (out of
// memory); nothing in a layout can make it fail.
QByteArray writeScorecardPdf(const ScorecardLayout& layout);

} // namespace scorecard
