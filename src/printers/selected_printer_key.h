// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

// The preferences key that holds the chosen printer's URL: the station keeps
// its choice there, and the commands that print on "the printer chosen now"
// read it from the same file.
inline const QString SelectedPrinterKey = QStringLiteral("selected_printer_url");
