// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a shutdown, a logout, Ctrl-C) brought to the
// event loop: the handler only writes the signal's number to a socket pair,
// and `received` is emitted from the loop, where anything may be done. At
// most one exists at a time; while it lives the three signals no longer end
// the process by themselves.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives the three signals back their default action.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket pair or a handler could not be set up (another
    // instance exists, or the system refused); the signals then keep their
    // default action.
    bool isInstalled() const { return m_installed; }

    // From now on the three signals end the process at once again: a second
    // one while the station is already ending means "now".
    static void restoreDefaults();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
