// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/request_burst_window.h"

// Drops times 60 s old or older, then counts the request only if fewer than the limit remain.
bool RequestBurstWindow::admit(qint64 nowMs)
{
    while (!m_admitted.empty() && nowMs - m_admitted.front() >= WindowMs)
        m_admitted.pop_front();
    if (int(m_admitted.size()) >= m_limit)
        return false;
    m_admitted.push_back(nowMs);
    return true;
}
