// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "manual_timers.h"

// Keeps pending callbacks in a map sorted by due time and id, which advance() empties from the
// front while it moves the clock. A negative delay counts as zero: at time 100, start(-5) is due
// at 100. Ids are not reused, so cancelling a timer that already ran does nothing.
Timers::Id ManualTimers::start(qint64 ms, std::function<void()> callback)
{
    const Id id = m_nextId++;
    m_queue.emplace(std::make_pair(m_now + std::max<qint64>(0, ms), id), std::move(callback));
    return id;
}

void ManualTimers::cancel(Id id)
{
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->first.second == id) {
            m_queue.erase(it);
            return;
        }
    }
}

void ManualTimers::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        // Taken out of the map before it runs, so the callback may start or cancel timers freely.
        auto node = m_queue.extract(m_queue.begin());
        // A process that stood still runs what fell due late, at the time it wakes.
        m_now = std::max(m_now, node.key().first);
        node.mapped()();
    }
    m_now = target;
}

qint64 ManualTimers::nextDueMs() const
{
    return m_queue.empty() ? -1 : m_queue.begin()->first.first;
}

bool ManualTimers::isPending(Id id) const
{
    for (const auto& [key, cb] : m_queue)
        if (key.second == id)
            return true;
    return false;
}
