// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

// Production timers: one single-shot QTimer per pending callback.
class QtTimers final : public QObject, public Timers
{
    Q_OBJECT
public:
    explicit QtTimers(QObject* parent = nullptr);
    ~QtTimers() override;

    Id start(qint64 ms, std::function<void()> callback) override;
    Id startCoarse(qint64 ms, std::function<void()> callback) override;
    void cancel(Id id) override;
    qint64 nowMs() const override;

    int pendingCount() const { return int(m_pending.size()); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Id startTimer(qint64 ms, Qt::TimerType type, std::function<void()> callback);

    struct Pending
    {
        Id id;
        std::function<void()> callback;
    };
    // By the event loop's own timer id. A bare loop timer rather than a
    // QTimer object each: one that fires leaves nothing to delete, so an
    // idle station's wake is one pass of the loop, not two.
    QHash<int, Pending> m_pending;
    QHash<Id, int> m_loopIds;
    Id m_nextId = 1;
    QElapsedTimer m_clock;
};
