#include "home/held_requests_state.h"

#include "core/diagnostics.h"
#include "core/log_categories.h"
#include "core/notice_queue.h"
#include "core/timers.h"
#include "history/print_history.h"
#include "home/print_job_subscription.h"
#include "printers/recorded_print.h"

HeldRequestsState::HeldRequestsState(PrinterState* printers, NoticeQueue* notices, Timers& timers, int limitPerMinute,
                                     QObject* parent)
    : QObject(parent)
    , m_printers(printers)
    , m_notices(notices)
    , m_timers(timers)
    , m_window(limitPerMinute)
{
    connect(m_printers, &PrinterState::printFinished, this, &HeldRequestsState::releaseMore);
}

QString HeldRequestsState::prompt() const
{
    const int n = count();
    if (n == 0)
        return QString();
    if (n == 1)
        return QStringLiteral("1 print request arrived in the last minute and is waiting. Print it?");
    return QStringLiteral("%1 print requests arrived in the last minute and are waiting. Print them?").arg(n);
}

void HeldRequestsState::offer(const Game& game, const PrintOrigin& origin)
{
    if (!m_live)
        return;
    Request request{game, origin};
    if (m_asking || !m_window.admit(m_timers.nowMs())) {
        if (!m_asking)
            Diagnostics::line(lcPrinting(),
                              QStringLiteral("More than %1 print requests in a minute: holding the rest for a person")
                                  .arg(m_window.limit()));
        m_asking = true;
        hold(std::move(request));
        return;
    }
    // Released cards still on their way keep their place before this one.
    if (!m_held.empty()) {
        hold(std::move(request));
        return;
    }
    send(request);
}

void HeldRequestsState::hold(Request request)
{
    PrintHistory* history = m_printers->history();
    PrintRecord record = request.origin.recordOf(request.game);
    if (int(m_held.size()) >= MaxHeld) {
        const QString text =
            QStringLiteral("Print requests refused: %1 are already waiting for an answer").arg(MaxHeld);
        if (request.origin.heldTicket && history)
            history->recordAnswer(request.origin.heldTicket, 0, PrintRecord::Outcome::Refused, text);
        else
            RecordedPrint::refuse(history, std::move(record), text, PrintRecord::Outcome::Refused);
        if (!m_toldFull) {
            m_toldFull = true;
            Diagnostics::line(lcPrinting(), text);
            m_notices->raise(NoticeColour::Red, text);
        }
        return;
    }
    // A request filed as held already (it waited for the other stations)
    // keeps its entry.
    if (history && !request.origin.heldTicket) {
        record.outcome = PrintRecord::Outcome::Held;
        request.origin.heldTicket = history->recordRequest(record);
    }
    const bool wasAsking = count() > 0;
    m_held.push_back(std::move(request));
    if (m_asking || wasAsking)
        Q_EMIT heldChanged();
}

void HeldRequestsState::send(const Request& request)
{
    m_notices->raise(printingNotice(request.game.name));
    m_printers->printGame(request.game, request.origin);
}

void HeldRequestsState::printAll()
{
    if (!m_asking || !m_printers->hasSelectedPrinter())
        return;
    Diagnostics::line(lcPrinting(), QStringLiteral("Printing the %1 held print requests").arg(m_held.size()));
    m_asking = false;
    m_toldFull = false;
    m_window.reset();
    Q_EMIT heldChanged();
    releaseMore();
}

void HeldRequestsState::releaseMore()
{
    while (m_live && !m_asking && !m_held.empty() && m_printers->waitingJobs() < ReleaseBatch) {
        const Request request = std::move(m_held.front());
        m_held.pop_front();
        send(request);
    }
}

void HeldRequestsState::discard()
{
    if (!m_asking)
        return;
    Diagnostics::line(lcPrinting(), QStringLiteral("Discarded %1 held print requests").arg(m_held.size()));
    if (PrintHistory* history = m_printers->history())
        for (const Request& request : m_held)
            history->recordAnswer(request.origin.heldTicket, 0, PrintRecord::Outcome::Discarded,
                                  QStringLiteral("Discarded at the station"));
    m_held.clear();
    m_asking = false;
    m_toldFull = false;
    m_window.reset();
    Q_EMIT heldChanged();
}

void HeldRequestsState::dispose()
{
    if (!m_live)
        return;
    m_live = false;
    if (PrintHistory* history = m_printers->history())
        for (const Request& request : m_held)
            history->recordAnswer(request.origin.heldTicket, 0, PrintRecord::Outcome::Interrupted,
                                  PrintRecord::interruptedText());
    m_held.clear();
    if (m_asking) {
        m_asking = false;
        Q_EMIT heldChanged();
    }
}
