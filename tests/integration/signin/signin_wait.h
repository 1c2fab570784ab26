// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "signin/api_client.h"

#include <QTest>

#include <optional>

// Runs the event loop until an API exchange started by `start` completes.
template <typename Start> std::optional<ApiResult> awaitExchange(Start start, int timeoutMs = 20000)
{
    std::optional<ApiResult> result;
    start([&result](const ApiResult& r) { result = r; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, timeoutMs);
    return result;
}
