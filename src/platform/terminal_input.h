// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <string>

// One line of standard input. When it is a terminal, `prompt` is written to
// standard error first and what is typed is not echoed (a password), the
// terminal being put back as it was afterwards; from a pipe or a file the
// line is read as it comes, with no prompt. A trailing CR is dropped.
std::string readSecretLine(const char* prompt);
