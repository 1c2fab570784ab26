/*
 * Files print requests in the history and keeps their entries current while the job runs. A caller
 * makes a record with request, then passes it to refuse when no job goes out or to send when one
 * does; drop files text that gave no game. send gets a ticket for the entry, and its callbacks use
 * that ticket to update it before they call the caller's own functions. Both callbacks share state
 * on the heap that outlives send. Without a history the recording is skipped and the job is still
 * sent.
 */
#include "printers/recorded_print.h"

#include "core/json_text.h"
#include "history/print_history.h"

#include <QDateTime>
#include <QPointer>

#include <memory>

PrintRecord RecordedPrint::request(const Game& game, PrintRecord::Source source, const QString& received)
{
    PrintRecord record;
    record.arrivedAt = QDateTime::currentDateTimeUtc();
    record.source = source;
    // Text that arrived is kept as it came, not rebuilt from the parsed game, so the entry shows
    // what was really sent.
    record.game = received.isEmpty() ? compactJson(game.toJson()) : received;
    record.gameName = game.name;
    return record;
}

void RecordedPrint::refuse(PrintHistory* history, PrintRecord record, const QString& text, PrintRecord::Outcome outcome)
{
    if (!history)
        return;
    record.outcome = outcome;
    record.outcomeText = text;
    history->recordRequest(record);
}

void RecordedPrint::drop(PrintHistory* history, PrintRecord::Source source, const QString& received, const QString& why,
                         const QString& senderId, const QString& senderName)
{
    if (!history)
        return;
    PrintRecord record;
    record.arrivedAt = QDateTime::currentDateTimeUtc();
    record.source = source;
    // The limit counts UTF-16 units: 2500 units are cut to 2000, or to 1999 when the last one kept
    // would be the first half of a pair.
    QString kept = received.left(MaxDroppedTextChars);
    // Never keep half of a surrogate pair.
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    record.game = kept;
    record.outcome = PrintRecord::Outcome::Dropped;
    record.outcomeText = why;
    record.senderId = senderId;
    record.senderName = senderName;
    history->recordRequest(record);
}

void RecordedPrint::send(PrintPipeline& pipeline, PrintHistory* history, const Game& game, const PrinterInfo& printer,
                         PrintRecord record, QObject* context, Answered answered, Followed followed, quint64 held)
{
    record.printerName = printer.name;
    record.printerUrl = printer.url;
    // Recording returns at once; the history writes on a thread of its own.
    PrintHistory::Ticket ticket = 0;
    // A nonzero held is the ticket of an existing entry, so that entry is updated; filing again
    // would give one request two entries.
    if (history && held) {
        ticket = held;
        history->recordSent(ticket, printer.name, printer.url, record.route);
    } else if (history) {
        ticket = history->recordRequest(record);
    }
    // The history may be destroyed before the answer comes; the QPointer then turns null and the
    // callbacks skip recording.
    QPointer<PrintHistory> kept(history);
    // Written by the answer and read by later reports, so both callbacks must hold the same
    // object.
    auto told = std::make_shared<PrintPipeline::Told>();
    // Filled in when the document is made, which is before the answer.
    auto fit = std::make_shared<CardFit>();
    // The names are captured by value, because the printer and game references need not last until
    // the answer.
    auto onAnswer = [kept, ticket, told, fit, name = printer.name, gameName = game.name,
                     answered = std::move(answered)](PrintOutcome outcome) {
        // The notice is built first because its text is both filed and handed to the caller, which
        // keeps the two alike.
        const Notice notice = PrintPipeline::noticeFor(outcome, name, gameName, *fit);
        const PrintRecord::Outcome filed = PrintPipeline::recordedOutcome(outcome);
        // Only a printed or queued card gets a remark about its fit; for other outcomes the entry
        // receives an empty one.
        const bool wentOut = filed == PrintRecord::Outcome::Printed || filed == PrintRecord::Outcome::Queued;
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
    // followed is tested before it is moved into the callback; afterwards the parameter can no
    // longer be relied on.
    if (history || followed)
        onReport = [kept, ticket, told, name = printer.name, gameName = game.name,
                    followed = std::move(followed)](const JobReport& report) {
            if (kept)
                kept->recordJobState(ticket, PrintPipeline::stateName(report.state), QDateTime::currentDateTimeUtc());
            if (followed)
                followed(report, PrintPipeline::noticeFor(report, name, gameName, *told));
        };
    // The pipeline gets the same fit object that onAnswer reads; a separate copy would leave the
    // notice with an unfilled one.
    pipeline.print(game, printer, context, std::move(onAnswer), std::move(onReport), fit);
}
