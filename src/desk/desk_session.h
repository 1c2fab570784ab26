// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "desk/card_desk.h"
#include "desk/keep_awake_switch.h"

#include <QObject>

#include <memory>

struct User;

// Holds the signed-in session's desk for the whole run: opened when a
// sign-in is accepted, ended at sign-out or quit. An ended desk is kept
// (screens still showing it read its last state) until the next sign-in
// replaces it or the run ends. While a desk is open, and the switch says so,
// the computer is kept awake.
class DeskSession : public QObject
{
    Q_OBJECT
public:
    explicit DeskSession(DeskServices services, QObject* parent = nullptr);
    ~DeskSession() override;

    const DeskServices& services() const { return m_services; }
    // The current desk, ended or not; null before the first sign-in.
    CardDesk* desk() const { return m_desk.get(); }
    // "Keep this computer awake while signed in", for the run.
    KeepAwakeSwitch& keepAwake() const { return *m_keepAwake; }

    // The desk of `user`'s session: the one open already for that account,
    // else a new one (replacing an ended one, or ending another account's).
    CardDesk& open(const User& user);
    // Ends the desk, if one is open.
    void close();
    // Sign-out: nothing raised so far may show over the login screen, the
    // desk ends, and the sign-in is erased.
    void signOut();

private:
    DeskServices m_services;
    std::unique_ptr<CardDesk> m_desk;
    KeepAwakeSwitch* m_keepAwake = nullptr;
};
