// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/system_sleep.h"

#include <QObject>
#include <QPointer>
#include <QString>

class PreferencesStore;

// "Keep this computer awake while signed in": the switch (kept in the
// preferences, on until someone turns it off) and the rule that the system's
// sleep is held off exactly while a session is signed in and the switch is
// on. It lives for the run, so the choice outlasts sign-outs.
class KeepAwakeSwitch : public QObject
{
    Q_OBJECT
public:
    // "true" or "false"; absent: on.
    static inline const QString PreferenceKey = QStringLiteral("keep_awake");

    // `sleep`: none where the system offers no way to stay awake.
    KeepAwakeSwitch(PreferencesStore& preferences, SystemSleep* sleep, QObject* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    // The session signed in (true) or ended (false).
    void setSignedIn(bool signedIn);

    // The diagnostics line: whether the computer is kept awake now.
    QString state() const;

Q_SIGNALS:
    void onChanged();
    void stateChanged();

private:
    void preferenceChangedElsewhere(const QString& key);
    void apply();

    PreferencesStore& m_preferences;
    QPointer<SystemSleep> m_sleep;
    bool m_on = true;
    bool m_signedIn = false;
};
