// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/notice_queue.h"
#include "manual_timers.h"

#include <QStringList>

// Every notice waiting in `notices`, as "colour: text", shown one after the
// other by moving the manual clock on by each one's duration.
inline QStringList drainNotices(NoticeQueue& notices, ManualTimers& timers)
{
    QStringList seen;
    while (notices.isVisible()) {
        seen << notices.colourName() + QStringLiteral(": ") + notices.text();
        timers.advance(notices.current().durationMs);
    }
    return seen;
}
