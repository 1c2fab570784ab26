// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "desk/card_request.h"
#include "desk/request_burst_window.h"

#include <QList>
#include <QObject>
#include <QString>

#include <deque>

class CardDispatch;
class CardLedger;
class NoticeQueue;
class Timers;

// The gate between the account's channel and the printer: requests within
// the burst limit go on at once; once more than the limit arrive in a
// minute, the rest wait for a person, who answers one prompt ("Print all",
// in arrival order, or "Discard"). Every held request is in the ledger from
// the moment it arrives ("Held"), so none is lost if nobody answers.
class BurstGate : public QObject
{
    Q_OBJECT
public:
    // More than this wait in memory is no burst a person could answer: the
    // rest are refused (filed as refused, with one red notice per burst).
    static constexpr int MaxHeld = 1000;
    // Released cards go to the printer a few at a time, so that "Print all"
    // of hundreds never fills the printer's line.
    static constexpr int ReleaseBatch = 20;

    BurstGate(CardDispatch& dispatch, const CardLedger& ledger, NoticeQueue& notices, Timers& timers,
              int limitPerMinute, QObject* parent = nullptr);

    // How many wait for the person's answer; 0 while nothing is asked.
    int count() const { return m_asking ? int(m_held.size()) : 0; }
    // The requests held while a person is asked, in arrival order.
    const std::deque<CardRequest>& held() const { return m_held; }
    int limitPerMinute() const { return m_window.limit(); }

    // One card this station prints: sent now, or held.
    void offer(const CardRequest& request);

    void printAll();
    void discard();

    // Requests the last run held for a person who never answered (found
    // at start, still Held): they wait behind the same prompt, not
    // approved, until someone prints or discards them.
    void holdUnapproved(const QList<CardRequest>& requests);
    // How many of those still wait; 0 once answered.
    int unapprovedCount() const { return m_asking ? m_unapproved : 0; }

    // The session ended: cards still held are filed as interrupted.
    void end();

Q_SIGNALS:
    void heldChanged();
    // A card waits here for a person: this station has it.
    void cardHeld(const CardRequest& request);

private:
    void hold(CardRequest request);
    void send(const CardRequest& request);
    void releaseMore();

    CardDispatch& m_dispatch;
    const CardLedger& m_ledger;
    NoticeQueue& m_notices;
    Timers& m_timers;
    RequestBurstWindow m_window;
    std::deque<CardRequest> m_held;
    bool m_asking = false;
    bool m_toldFull = false;
    int m_unapproved = 0;
    // The burst's refusals share the first one's entry; how many it stands for.
    CardRequest m_refusal;
    int m_refused = 0;
};
