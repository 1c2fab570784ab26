// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

// A last guard for the log file, which people copy and send around: no
// diagnostic line is meant to hold a secret, but one that echoes a request or
// a server's answer might. Hides the value after "Authorization", a bearer
// token, and the values of password and token fields in JSON or form text.
QString redactSecrets(const QString& line);

inline const QString RedactedText = QStringLiteral("[hidden]");
