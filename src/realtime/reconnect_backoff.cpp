// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/reconnect_backoff.h"

#include "core/retry_schedule.h"

#include <algorithm>

qint64 ReconnectBackoff::peekWaitMs(Cause cause, std::optional<int> closeCode) const
{
    if (cause == Cause::OpeningFailed)
        return RetrySchedule(FirstWaitMs, OpeningFailedCapMs).plainWaitMs(m_failures);

    // The first drop of a connection that had proved itself is retried at
    // once, so a server restart costs no more than the restart; every drop
    // after it waits longer.
    const qint64 ordinary = RetrySchedule(FirstWaitMs, CapMs).plainWaitMs(m_failures);
    if (closeCode && *closeCode >= 4000 && *closeCode <= 4099)
        return std::max(ordinary, RetrySchedule::doubled(DoNotRetryFirstMs, m_failures, CapMs));
    if (closeCode && *closeCode >= 4100 && *closeCode <= 4199)
        return std::max(ordinary, BackOffFloorMs);
    return ordinary;
}

qint64 ReconnectBackoff::nextWaitMs(Cause cause, std::optional<int> closeCode)
{
    qint64 wait = peekWaitMs(cause, closeCode);
    ++m_failures;
    if (cause == Cause::OpeningFailed)
        wait = RetrySchedule::spread(wait, m_jitter);
    return wait;
}
