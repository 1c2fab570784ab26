// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class QTimer;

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

private:
    Id startTimer(qint64 ms, Qt::TimerType type, std::function<void()> callback);

    QHash<Id, QTimer*> m_pending;
    Id m_nextId = 1;
    QElapsedTimer m_clock;
};
