// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class BurstGate;

// The "Print them?" prompt of a burst held at the session's gate: how many
// wait, and the person's answer, forwarded to the gate.
class HeldRequestsState : public QObject
{
    Q_OBJECT
    // How many wait for the person's answer; 0 while nothing is asked.
    Q_PROPERTY(int count READ count NOTIFY heldChanged)
    // "43 print requests arrived in the last minute and are waiting. Print them?"
    Q_PROPERTY(QString prompt READ prompt NOTIFY heldChanged)
    // Which games wait, so the answer is given knowing them: "Quarter
    // Final 2 (Board 3), Semi-final and 41 more".
    Q_PROPERTY(QString games READ games NOTIFY heldChanged)
public:
    explicit HeldRequestsState(BurstGate& gate, QObject* parent = nullptr);

    int count() const;
    QString prompt() const;
    QString games() const;
    // How many games `games` names before "and N more".
    static constexpr int GamesNamed = 6;
    int limitPerMinute() const;

    // The history entries of the requests that wait (none without a
    // history).
    QSet<qint64> entryIds() const;

    Q_INVOKABLE void printAll();
    Q_INVOKABLE void discard();

Q_SIGNALS:
    void heldChanged();

private:
    BurstGate& m_gate;
};
