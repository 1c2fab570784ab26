// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QString>

// The system's sleep, as far as the station cares: it may keep the computer
// from going to sleep by itself (a laptop left at a venue sleeps on idle and
// misses every card meanwhile), and it says when the computer is about to
// sleep and when it woke. On Linux this is logind (`LogindSystemSleep`); a
// system that offers neither says so in `keepAwakeState` and stays quiet.
class SystemSleep : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // On: hold the system's promise that it will not sleep by itself, for as
    // long as it stays on; off: give it back. Asking again what is already
    // asked changes nothing. The answer may come later: `keepAwakeState`
    // says what holds now.
    virtual void keepAwake(bool on) = 0;

    // One line for the diagnostics and the log: whether the computer is kept
    // awake now, and if not, why ("Keeping this computer awake: yes (…)").
    virtual QString keepAwakeState() const = 0;

    // The words every state line starts with.
    static QString statePrefix() { return QStringLiteral("Keeping this computer awake: "); }

Q_SIGNALS:
    void aboutToSleep();
    void resumed();
    void keepAwakeStateChanged();
};
