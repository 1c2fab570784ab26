// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"
#include "home/station_headline.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class DesktopNotifier;
class HomeState;
class TrayIcon;

// Tells the station's state where the person can see it while the window
// cannot be seen: a tray icon in the state's colour while the window is
// minimised or hidden, and a desktop notification when the station stops
// being READY. Follows the home screen on show; before sign-in nothing is
// told.
//
// A notification is sent once per change of state, never again for the
// same state however its detail changes, and only for a change that held
// `settleMs`: a reconnect that is over within a second or two never reaches
// the desktop. It is not sent while the station's window is the active one
// (the band says it in front of the person), but it is while the window is
// merely open behind another one: the web app the cards are sent from often
// runs in a browser on the same computer, in front of the station. Until the
// station has been READY once since sign-in (a start while the service is
// down, the first connection) nothing is notified: the window shows it.
// When it is READY again after a notified trouble, that notice is replaced
// by "READY", or just withdrawn if the window is in front of the person.
class OutOfSightAlerts : public QObject
{
    Q_OBJECT
public:
    // How the station's window can be seen.
    enum class Sight {
        Active, // the window has the keyboard: the person is looking at it
        Behind, // open, but another window is active and may cover it
        Away, // minimised or hidden
    };

    static constexpr qint64 DefaultSettleMs = 5000;
    static inline const QString AppName = QStringLiteral("Brindlecot Printing Tool");

    // `tray` may be null: no tray is offered.
    OutOfSightAlerts(Timers& timers, DesktopNotifier& notifier, TrayIcon* tray, qint64 settleMs = DefaultSettleMs,
                     QObject* parent = nullptr);
    ~OutOfSightAlerts() override;

    // The home screen whose band is told; null: none (signed out).
    void follow(HomeState* home);

    // What the band says, the station's name and the window's sight; `follow`
    // feeds the first two.
    void noteState(const StationHeadline& state);
    void noteStationName(const QString& name);
    void noteSight(Sight sight);
    // Nothing to tell: the screen went (sign-out).
    void forget();

    Sight sight() const { return m_sight; }

    // The words of a notice about `state` at the station named `name`.
    static QString summaryFor(const StationHeadline& state, const QString& name);

private:
    void judge();
    void updateTray();

    Timers& m_timers;
    DesktopNotifier& m_notifier;
    TrayIcon* m_tray = nullptr;
    const qint64 m_settleMs;
    QPointer<HomeState> m_home;
    QMetaObject::Connection m_statusLink;
    QMetaObject::Connection m_nameLink;
    QMetaObject::Connection m_homeGoneLink;
    Sight m_sight = Sight::Active;
    QString m_name;
    std::optional<StationHeadline> m_current;
    QString m_judged; // the word of the last state that held
    bool m_seenReady = false;
    bool m_troubleShown = false; // a notice of trouble may still be on screen
    Timers::Id m_settle = Timers::None;
};
