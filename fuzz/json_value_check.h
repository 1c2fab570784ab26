// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/json_text.h"

// What parseJson accepts, compactJson must write so that it reads back as the
// same value: the one reader and the one writer agree.
inline void checkRoundTrip(const Json& value)
{
    const std::string text = compactJsonUtf8(value);
    const std::optional<Json> again = parseJson(text);
    if (!again || *again != value)
        __builtin_trap();
}
