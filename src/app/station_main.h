// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

// Parses the command line and runs the chosen way into the program.
int stationMain(int argc, char** argv);
