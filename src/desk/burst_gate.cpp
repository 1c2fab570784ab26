// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/burst_gate.h"

#include "core/log_categories.h"
#include "core/notice_queue.h"
#include "core/timers.h"
#include "desk/card_dispatch.h"
#include "desk/card_ledger.h"
#include "desk/channel_intake.h"

// Passes print requests straight to the dispatch until the window refuses one, then holds them
// until a person prints or discards them. `m_asking` is the switch: while it is set, nothing
// leaves the queue. Once printAll clears it, releaseMore drains the queue in small steps, driven
// by each finished print, and requests arriving meanwhile join the end of the queue, so arrival
// order holds.
BurstGate::BurstGate(CardDispatch& dispatch, const CardLedger& ledger, NoticeQueue& notices, Timers& timers,
                     int limitPerMinute, QObject* parent)
    : QObject(parent)
    , m_dispatch(dispatch)
    , m_ledger(ledger)
    , m_notices(notices)
    , m_timers(timers)
    , m_window(limitPerMinute)
{
    connect(&m_dispatch, &CardDispatch::printFinished, this, &BurstGate::releaseMore);
}

void BurstGate::offer(const CardRequest& request)
{
    // While a person is being asked, the window is not consulted, so those requests do not count
    // towards it.
    if (m_asking || !m_window.admit(m_timers.nowMs())) {
        if (!m_asking)
            qCWarning(lcPrinting).noquote() << (QStringLiteral("More than %1 print requests in a minute: holding the rest for a person")
                                  .arg(m_window.limit()));
        m_asking = true;
        hold(request);
        return;
    }
    // Released cards still on their way keep their place before this one.
    if (!m_held.empty()) {
        hold(request);
        return;
    }
    send(request);
}

void BurstGate::hold(CardRequest request)
{
    if (int(m_held.size()) >= MaxHeld) {
        const QString text =
            QStringLiteral("Print requests refused: %1 are already waiting for an answer").arg(MaxHeld);
        // A flood past the limit is one entry with its count, not one entry
        // per request: thousands of them would push out the ones that count.
        if (++m_refused == 1) {
            m_refusal = request;
            m_ledger.refuse(request, text, PrintRecord::Outcome::Refused);
        } else {
            // `m_refusal` is the first refused request, whose entry stands for the later ones: the
            // third refusal makes it read "3 print requests refused".
            m_ledger.foldRefusal(request, m_refusal,
                                 QStringLiteral("%1 print requests refused: %2 were already waiting for an answer")
                                     .arg(m_refused)
                                     .arg(MaxHeld));
        }
        if (!m_toldFull) {
            m_toldFull = true;
            qCWarning(lcPrinting).noquote() << (text);
            m_notices.raise(NoticeColour::Red, text);
        }
        return;
    }
    // A request filed as held already (it waited for the other stations)
    // keeps its entry.
    m_ledger.hold(request);
    Q_EMIT cardHeld(request);
    const bool wasAsking = count() > 0;
    m_held.push_back(std::move(request));
    if (m_asking || wasAsking)
        Q_EMIT heldChanged();
}

void BurstGate::send(const CardRequest& request)
{
    // Raised before the print, so that a refusal's own notice comes after it.
    m_notices.raise(printingNotice(request.game.name));
    m_dispatch.print(request);
}

void BurstGate::printAll()
{
    // Without a chosen printer the cards stay held. A card the dispatch refuses adds no waiting
    // job, so releaseMore would not stop at its batch limit.
    if (!m_asking || !m_dispatch.hasSelectedPrinter())
        return;
    qCInfo(lcPrinting).noquote() << (QStringLiteral("Printing the %1 held print requests").arg(m_held.size()));
    // Must be cleared before releaseMore, which does nothing while it is set.
    m_asking = false;
    m_toldFull = false;
    m_refused = 0;
    m_unapproved = 0;
    m_window.reset();
    Q_EMIT heldChanged();
    releaseMore();
}

void BurstGate::releaseMore()
{
    // With 50 cards held and no job waiting, 20 go now and each finished print lets another
    // through. A card leaves the queue before it is sent, so a nested call cannot send it twice.
    while (!m_asking && !m_held.empty() && m_dispatch.waitingJobs() < ReleaseBatch) {
        const CardRequest request = std::move(m_held.front());
        m_held.pop_front();
        send(request);
    }
}

void BurstGate::discard()
{
    // Cards that printAll has approved but not yet released are out of reach here.
    if (!m_asking)
        return;
    qCInfo(lcPrinting).noquote() << (QStringLiteral("Discarded %1 held print requests").arg(m_held.size()));
    for (const CardRequest& request : m_held)
        m_ledger.close(request, PrintRecord::Outcome::Discarded, QStringLiteral("Discarded at the station"));
    m_held.clear();
    m_asking = false;
    m_toldFull = false;
    m_refused = 0;
    m_unapproved = 0;
    m_window.reset();
    Q_EMIT heldChanged();
}

// Pushed to the front in reverse, which keeps their order: [a, b] ahead of a held [c] gives [a, b,
// c].
void BurstGate::holdUnapproved(const QList<CardRequest>& requests)
{
    if (requests.isEmpty())
        return;
    qCInfo(lcPrinting).noquote()
        << QStringLiteral("%1 print request(s) held when the station stopped were not approved; asking again")
               .arg(requests.size());
    // Ahead of anything held since: they arrived first.
    for (auto it = requests.crbegin(); it != requests.crend(); ++it)
        m_held.push_front(*it);
    m_unapproved += int(requests.size());
    m_asking = true;
    Q_EMIT heldChanged();
}

void BurstGate::end()
{
    // Nothing more is released: a card still held is never sent now.
    disconnect(&m_dispatch, &CardDispatch::printFinished, this, &BurstGate::releaseMore);
    for (const CardRequest& request : m_held)
        m_ledger.close(request, PrintRecord::Outcome::Interrupted, PrintRecord::interruptedText());
    m_held.clear();
    // Without an open prompt count() was 0 already, so there is no change to signal.
    if (m_asking) {
        m_asking = false;
        Q_EMIT heldChanged();
    }
}
