// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/card_ledger.h"

#include "core/json_text.h"
#include "history/print_history.h"

#include <QDateTime>

#include <memory>

// Writes what happens to a card into the print history, using the ticket in the request's `entry`
// to find the card's record again; zero means not filed yet. Calls that take the request by
// mutable reference store a new ticket in it, so later steps update that record instead of adding
// one. Refusing or sending an unfiled card writes a full record but leaves the request as it was,
// while `doubt` and `close` touch only cards already filed. `send` also wires the print pipeline's
// callbacks, so the answer and the job reports reach the same record.
CardLedger::CardLedger(PrintHistory* history)
    : m_history(history)
{ }

PrintRecord CardLedger::recordOf(const CardRequest& request)
{
    // The time is that of filing, not one carried by the request, and the outcome keeps its
    // default; callers that know better set it before the record is written.
    PrintRecord record;
    record.arrivedAt = QDateTime::currentDateTimeUtc();
    record.source = request.origin.source;
    record.game = request.origin.received.isEmpty() ? compactJson(request.game.toJson()) : request.origin.received;
    record.gameName = request.game.name;
    record.senderId = request.origin.senderId;
    record.senderName = request.origin.senderName;
    record.late = request.origin.late;
    return record;
}

void CardLedger::drop(const PrintOrigin& origin, const QString& why) const
{
    if (!m_history)
        return;
    PrintRecord record;
    record.arrivedAt = QDateTime::currentDateTimeUtc();
    record.source = origin.source;
    // The limit counts UTF-16 units: a pair at positions 1999 and 2000, counted from zero, is
    // split by the cut, so 1999 units are kept.
    QString kept = origin.received.left(MaxDroppedTextChars);
    // Never keep half of a surrogate pair.
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    record.game = kept;
    record.outcome = PrintRecord::Outcome::Dropped;
    record.outcomeText = why;
    record.senderId = origin.senderId;
    record.senderName = origin.senderName;
    m_history->recordRequest(record);
}

void CardLedger::file(CardRequest& request) const
{
    if (!m_history || request.entry)
        return;
    request.entry = m_history->recordRequest(recordOf(request));
}

void CardLedger::hold(CardRequest& request) const
{
    if (!m_history)
        return;
    if (request.entry) {
        // The zero is the job id: no print job exists for a card that waits.
        m_history->recordAnswer(request.entry, 0, PrintRecord::Outcome::Held, QString());
        return;
    }
    PrintRecord record = recordOf(request);
    record.outcome = PrintRecord::Outcome::Held;
    request.entry = m_history->recordRequest(record);
}

void CardLedger::refuse(const CardRequest& request, const QString& text, PrintRecord::Outcome outcome,
                        const QString& route) const
{
    if (!m_history)
        return;
    if (request.entry) {
        // `recordSent` is what carries a route into an existing entry; printer name and URL stay
        // empty because no printer got the card.
        if (!route.isEmpty())
            m_history->recordSent(request.entry, QString(), QString(), route);
        m_history->recordAnswer(request.entry, 0, outcome, text);
        return;
    }
    PrintRecord record = recordOf(request);
    record.route = route;
    record.outcome = outcome;
    record.outcomeText = text;
    m_history->recordRequest(record);
}

void CardLedger::foldRefusal(const CardRequest& request, const CardRequest& burst, const QString& text) const
{
    if (!m_history)
        return;
    // With burst entry 7 and request entry 9, 9 is removed and 7 takes the text. When both are 7,
    // removing it would lose the record that carries the count, so it is only updated.
    if (!burst.entry || burst.entry == request.entry) {
        refuse(request, text, PrintRecord::Outcome::Refused);
        return;
    }
    m_history->remove(request.entry);
    m_history->recordAnswer(burst.entry, 0, PrintRecord::Outcome::Refused, text);
}

void CardLedger::leaveTo(CardRequest& request, const QString& station) const
{
    if (!m_history)
        return;
    // The two-argument `arg` fills both places in one pass, so a "%2" inside the station's name is
    // not replaced by the board.
    const QString text =
        QStringLiteral("Printed by station %1, which takes board \"%2\"").arg(station, request.game.board);
    if (request.entry) {
        m_history->recordAnswer(request.entry, 0, PrintRecord::Outcome::Elsewhere, text, station);
        return;
    }
    PrintRecord record = recordOf(request);
    record.remark = station;
    record.outcome = PrintRecord::Outcome::Elsewhere;
    record.outcomeText = text;
    request.entry = m_history->recordRequest(record);
}

void CardLedger::doubt(const CardRequest& request, const QString& text) const
{
    if (m_history && request.entry)
        m_history->recordAnswer(request.entry, 0, PrintRecord::Outcome::Unconfirmed, text);
}

void CardLedger::close(const CardRequest& request, PrintRecord::Outcome outcome, const QString& text) const
{
    if (m_history && request.entry)
        m_history->recordAnswer(request.entry, 0, outcome, text);
}

void CardLedger::send(PrintPipeline& pipeline, const CardRequest& request, const PrinterInfo& printer,
                      const QString& route, QObject* context, Answered answered, Followed followed) const
{
    PrintHistory* history = m_history.data();
    // The entry is on disk before the job exists, and names it: a start
    // after a kill finds the job by its entry's id.
    PrintHistory::Ticket ticket = 0;
    if (history && request.entry) {
        ticket = request.entry;
        history->recordSent(ticket, printer.name, printer.url, route);
    } else if (history) {
        PrintRecord record = recordOf(request);
        record.printerName = printer.name;
        record.printerUrl = printer.url;
        record.route = route;
        ticket = history->recordRequest(record);
    }
    // The callbacks may run after the history is destroyed; this pointer is then null and the
    // write is skipped. They don't capture the ledger itself.
    QPointer<PrintHistory> kept(history);
    // Shared by both callbacks: the answer stores the problem already named, and later reports
    // read it to decide whether there is news.
    auto told = std::make_shared<PrintPipeline::Told>();
    // Filled in when the document is made, which is before the answer.
    auto fit = std::make_shared<CardFit>();
    const Game& game = request.game;
    // Names are copied and not referenced, since the request and printer may be gone when the
    // service answers.
    auto onAnswer = [kept, ticket, told, fit, name = printer.name, gameName = game.name,
                     answered = std::move(answered)](PrintOutcome outcome) {
        const Notice notice = PrintPipeline::noticeFor(outcome, name, gameName, *fit);
        const PrintRecord::Outcome filed = PrintPipeline::recordedOutcome(outcome);
        const bool wentOut = filed == PrintRecord::Outcome::Printed || filed == PrintRecord::Outcome::Queued;
        // The remark on how the card fitted is kept only for a printed or queued card.
        if (kept)
            kept->recordAnswer(ticket, outcome.jobId, filed, notice.text, wentOut ? fit->remark(gameName) : QString());
        // The queued notice has named the printer's problem already.
        told->problem = outcome.waitsBecause;
        if (answered)
            answered(outcome, notice, PrintPipeline::unprintableNotice(outcome, gameName, *fit));
    };
    // A job nobody records or hears about is not followed: it would keep the
    // service looking at it for nothing.
    PrintService::JobCallback onReport;
    if (history || followed)
        onReport = [kept, ticket, told, name = printer.name, gameName = game.name,
                    followed = std::move(followed)](const JobReport& report) {
            if (kept)
                kept->recordJobState(ticket, PrintPipeline::stateName(report.state), QDateTime::currentDateTimeUtc());
            if (followed)
                followed(report, PrintPipeline::noticeFor(report, name, gameName, *told));
        };
    // The pipeline gets the same `fit` that the answer callback reads. Without a history the
    // ticket passed is 0.
    pipeline.print(game, printer, context, std::move(onAnswer), std::move(onReport), fit, qint64(ticket));
}
