// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The one UTF-8 check of the station, for every text that comes from outside
// as bytes (HTTP bodies, the settings file, the preferences file). Strict:
// overlong forms, encoded surrogates, code points above U+10FFFF and
// truncated sequences fail, with the offset of the offending byte in `error`.
std::optional<QString> decodeUtf8(const QByteArray& bytes, QString* error = nullptr);
