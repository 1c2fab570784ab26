#include "realtime/reconnect_backoff.h"

#include <algorithm>

namespace {

qint64 doubled(qint64 first, int times, qint64 cap)
{
    qint64 wait = first;
    for (int i = 0; i < times && wait < cap; ++i)
        wait *= 2;
    return std::min(wait, cap);
}

} // namespace

qint64 ReconnectBackoff::peekWaitMs(Cause cause, std::optional<int> closeCode) const
{
    if (cause == Cause::OpeningFailed)
        return m_failures == 0 ? 0 : doubled(FirstWaitMs, m_failures - 1, OpeningFailedCapMs);

    // The first drop of a connection that had proved itself is retried at
    // once, so a server restart costs no more than the restart; every drop
    // after it waits longer.
    const qint64 ordinary = m_failures == 0 ? 0 : doubled(FirstWaitMs, m_failures - 1, CapMs);
    if (closeCode && *closeCode >= 4000 && *closeCode <= 4099)
        return std::max(ordinary, doubled(DoNotRetryFirstMs, m_failures, CapMs));
    if (closeCode && *closeCode >= 4100 && *closeCode <= 4199)
        return std::max(ordinary, BackOffFloorMs);
    return ordinary;
}

qint64 ReconnectBackoff::nextWaitMs(Cause cause, std::optional<int> closeCode)
{
    qint64 wait = peekWaitMs(cause, closeCode);
    ++m_failures;
    if (cause == Cause::OpeningFailed && m_jitter)
        wait = qint64(double(wait) * (0.8 + 0.4 * std::clamp(m_jitter(), 0.0, 1.0)));
    return wait;
}
