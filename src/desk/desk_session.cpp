// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/desk_session.h"

#include "core/notice_queue.h"
#include "platform/preferences_store.h"
#include "signin/sign_in_token.h"
#include "signin/user.h"

DeskSession::DeskSession(DeskServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_keepAwake(new KeepAwakeSwitch(*m_services.preferences, m_services.sleep, this))
{ }

// The run ends without a sign-out: the computer may sleep again.
DeskSession::~DeskSession()
{
    m_keepAwake->setSignedIn(false);
}

CardDesk& DeskSession::open(const User& user)
{
    if (m_desk && !m_desk->hasEnded() && m_desk->userId() == user.id)
        return *m_desk;
    // The old desk ends before the new one is made: its roster file and its
    // farewell must not follow the new one's.
    if (m_desk)
        m_desk->end();
    m_desk.reset();
    m_desk = std::make_unique<CardDesk>(user.id, user.name, m_services);
    m_keepAwake->setSignedIn(true);
    return *m_desk;
}

void DeskSession::close()
{
    if (m_desk)
        m_desk->end();
    m_keepAwake->setSignedIn(false);
}

void DeskSession::signOut()
{
    close();
    // After the end too: a card that waited for the stations' answers went
    // on as the desk ended, and said so.
    m_services.notices->clear();
    m_services.token->forget();
    m_services.preferences->erase(QStringLiteral("user"));
}
