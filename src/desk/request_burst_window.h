// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QtGlobal>

#include <deque>

// Counts the print requests let through in the last minute, to tell a
// burst (a script, a stuck button, a flood) from a round's draw. Holds at
// most `limit` times, so its cost stays bounded whatever arrives.
class RequestBurstWindow
{
public:
    static constexpr qint64 WindowMs = 60 * 1000;

    explicit RequestBurstWindow(int limit)
        : m_limit(limit)
    { }

    int limit() const { return m_limit; }
    // Whether one more request at `nowMs` stays within the limit; if so it
    // is counted.
    bool admit(qint64 nowMs);
    // A person has decided on a burst: counting starts over.
    void reset() { m_admitted.clear(); }

private:
    int m_limit;
    std::deque<qint64> m_admitted;
};
