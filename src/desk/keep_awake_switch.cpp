// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/keep_awake_switch.h"

#include "platform/preferences_store.h"
#include "platform/system_sleep.h"

namespace {

// Joins two inputs, the stored switch and the signed-in state, into one request to the system,
// which apply() sends. The setters and the store's change signal first compare with the value
// held, so a repeat neither signals nor reaches the sleep service.
bool storedOn(const PreferencesStore& preferences)
{
    // Only the exact text "false" reads as off; an absent key, or a text such as "0", reads as on.
    return preferences.readText(KeepAwakeSwitch::PreferenceKey) != QLatin1String("false");
}

} // namespace

KeepAwakeSwitch::KeepAwakeSwitch(PreferencesStore& preferences, SystemSleep* sleep, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_sleep(sleep)
    , m_on(storedOn(preferences))
{
    // A shell or another station of the user may write the same file.
    connect(&preferences, &PreferencesStore::changed, this, &KeepAwakeSwitch::preferenceChangedElsewhere);
    if (sleep)
        connect(sleep, &SystemSleep::keepAwakeStateChanged, this, &KeepAwakeSwitch::stateChanged);
}

void KeepAwakeSwitch::setOn(bool on)
{
    if (on == m_on)
        return;
    // Held before the write, so that a change signal the write may raise finds equal values and
    // stops in preferenceChangedElsewhere().
    m_on = on;
    m_preferences.writeText(PreferenceKey, on ? QStringLiteral("true") : QStringLiteral("false"));
    Q_EMIT onChanged();
    apply();
}

void KeepAwakeSwitch::setSignedIn(bool signedIn)
{
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    apply();
}

QString KeepAwakeSwitch::state() const
{
    if (!m_sleep)
        return SystemSleep::statePrefix() + QStringLiteral("no (this system offers no way to)");
    return m_sleep->keepAwakeState();
}

void KeepAwakeSwitch::preferenceChangedElsewhere(const QString& key)
{
    if (key != PreferenceKey)
        return;
    const bool on = storedOn(m_preferences);
    if (on == m_on)
        return;
    m_on = on;
    Q_EMIT onChanged();
    apply();
}

void KeepAwakeSwitch::apply()
{
    if (m_sleep)
        m_sleep->keepAwake(m_on && m_signedIn);
}
