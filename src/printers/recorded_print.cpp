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
    record.game = received.isEmpty() ? compactJson(game.toJson()) : received;
    record.gameName = game.name;
    return record;
}

void RecordedPrint::refuse(PrintHistory* history, PrintRecord record, const QString& text)
{
    if (!history)
        return;
    record.outcome = PrintRecord::Outcome::Failed;
    record.outcomeText = text;
    history->recordRequest(record);
}

void RecordedPrint::send(PrintPipeline& pipeline, PrintHistory* history, const Game& game, const PrinterInfo& printer,
                         PrintRecord record, QObject* context, Answered answered, Followed followed)
{
    record.printerName = printer.name;
    record.printerUrl = printer.url;
    // Recording returns at once; the history writes on a thread of its own.
    const PrintHistory::Ticket ticket = history ? history->recordRequest(record) : 0;
    QPointer<PrintHistory> kept(history);
    auto told = std::make_shared<PrintPipeline::Told>();
    auto onAnswer = [kept, ticket, told, name = printer.name, answered = std::move(answered)](PrintOutcome outcome) {
        const Notice notice = PrintPipeline::noticeFor(outcome, name);
        if (kept)
            kept->recordAnswer(ticket, outcome.jobId, PrintPipeline::recordedOutcome(outcome), notice.text);
        // The queued notice has named the printer's problem already.
        told->problem = outcome.waitsBecause;
        if (answered)
            answered(outcome, notice);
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
    pipeline.print(game, printer, context, std::move(onAnswer), std::move(onReport));
}
