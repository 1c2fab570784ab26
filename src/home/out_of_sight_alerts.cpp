// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/out_of_sight_alerts.h"

#include "home/home_state.h"
#include "home/tray_icon.h"
#include "platform/desktop_notifier.h"

OutOfSightAlerts::OutOfSightAlerts(Timers& timers, DesktopNotifier& notifier, TrayIcon* tray, qint64 settleMs,
                                   QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_notifier(notifier)
    , m_tray(tray)
    , m_settleMs(settleMs)
{ }

OutOfSightAlerts::~OutOfSightAlerts()
{
    m_timers.cancel(m_settle);
}

QString OutOfSightAlerts::summaryFor(const StationHeadline& state, const QString& name)
{
    return name.isEmpty() ? state.word : name + QStringLiteral(": ") + state.word;
}

void OutOfSightAlerts::follow(HomeState* home)
{
    if (home == m_home)
        return;
    disconnect(m_statusLink);
    disconnect(m_nameLink);
    disconnect(m_homeGoneLink);
    forget();
    m_home = home;
    if (!home)
        return;
    StationStatus* status = home->status();
    StationsState* stations = home->stations();
    m_statusLink = connect(status, &StationStatus::changed, this, [this, status] { noteState(headlineOf(*status)); });
    m_nameLink = connect(stations, &StationsState::stationNameChanged, this,
                         [this, stations] { noteStationName(stations->stationName()); });
    m_homeGoneLink = connect(home, &QObject::destroyed, this, [this] { forget(); });
    noteStationName(stations->stationName());
    noteState(headlineOf(*status));
}

void OutOfSightAlerts::forget()
{
    m_timers.cancel(m_settle);
    m_settle = Timers::None;
    // A trouble of a session that is over is no one's to act on.
    if (m_troubleShown)
        m_notifier.withdraw();
    m_troubleShown = false;
    m_current.reset();
    m_judged.clear();
    m_seenReady = false;
    updateTray();
}

void OutOfSightAlerts::noteState(const StationHeadline& state)
{
    m_current = state;
    updateTray();
    if (state.word == m_judged) {
        // Back where it was before the settling time ran out: nothing
        // changed that is worth a notice.
        m_timers.cancel(m_settle);
        m_settle = Timers::None;
        return;
    }
    // Every new word starts the wait afresh: only a state that holds is told.
    m_timers.cancel(m_settle);
    m_settle = m_timers.start(m_settleMs, [this] {
        m_settle = Timers::None;
        judge();
    });
}

void OutOfSightAlerts::noteStationName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    updateTray();
}

void OutOfSightAlerts::noteSight(Sight sight)
{
    if (sight == m_sight)
        return;
    m_sight = sight;
    updateTray();
}

void OutOfSightAlerts::judge()
{
    if (!m_current)
        return;
    const StationHeadline state = *m_current;
    m_judged = state.word;
    if (state.ready()) {
        m_seenReady = true;
        if (!m_troubleShown)
            return;
        m_troubleShown = false;
        // The trouble's notice would otherwise stay on screen, or in the
        // desktop's list, after it is over.
        if (m_sight == Sight::Active)
            m_notifier.withdraw();
        else
            m_notifier.show({summaryFor(state, m_name), state.hint, false});
        return;
    }
    if (!m_seenReady)
        return;
    if (m_sight == Sight::Active) {
        // The band tells it; an older notice on screen no longer does.
        if (m_troubleShown)
            m_notifier.withdraw();
        m_troubleShown = false;
        return;
    }
    m_notifier.show({summaryFor(state, m_name), state.hint, true});
    m_troubleShown = true;
}

void OutOfSightAlerts::updateTray()
{
    if (!m_tray)
        return;
    if (m_current && m_sight == Sight::Away)
        m_tray->show(m_current->tone, summaryFor(*m_current, m_name), m_current->hint);
    else
        m_tray->hide();
}
