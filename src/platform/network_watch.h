// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>

// Tells when the system's network comes back (Qt's QNetworkInformation, on
// Linux over NetworkManager or GLib's monitor), so that a station that lost
// its connection tries again at once instead of waiting out a retry delay.
// Where the system reports nothing, it says nothing; the retries still run.
class NetworkWatch : public QObject
{
    Q_OBJECT
public:
    // What the system reports, in the order of QNetworkInformation's
    // reachability (Unknown, Disconnected, Local, Site, Online).
    enum class Reachability { Unknown, Disconnected, Local, Site, Online };

    explicit NetworkWatch(QObject* parent = nullptr);

    // Loads the system's backend, in a later step so that a start does not
    // wait for it. Only the first call does anything: the station calls it
    // when it first loses its connection, so a station that never does
    // never pays for the backend (a D-Bus connection and a plugin).
    void start();
    bool isStarted() const { return m_started; }
    bool isWatching() const { return m_watching; }

    // The system's report; `cameBack` when it means the way out is open again
    // after it was not.
    void noteReachability(Reachability now);

Q_SIGNALS:
    void cameBack();

private:
    Reachability m_last = Reachability::Unknown;
    bool m_started = false;
    bool m_watching = false;
};
