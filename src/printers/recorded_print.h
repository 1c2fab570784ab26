#pragma once

#include "core/notice_queue.h"
#include "history/print_record.h"
#include "platform/print_service.h"
#include "printers/print_pipeline.h"
#include "printers/printer_info.h"
#include "scorecard/game.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class PrintHistory;

// One print request through the pipeline, kept in the history as it goes:
// the request before it is sent, the service's answer with the text of its
// notice, then each state of the job. The home screen and the commands that
// print go through it alike, so an entry reads the same whoever sent it.
class RecordedPrint
{
public:
    // The service's answer and the notice that reports it; `unprintable`: the
    // orange word that follows it when the card boxed characters it lacks.
    using Answered = std::function<void(const PrintOutcome& outcome, const Notice& notice,
                                        const std::optional<Notice>& unprintable)>;
    // A later report on the job, with a notice when it is news to the user
    // (the job will not complete, or a new printer problem holds it up).
    using Followed = std::function<void(const JobReport& report, const std::optional<Notice>& news)>;

    // The entry for `game` as it arrived: `received` is its JSON as sent,
    // empty to keep the game's own.
    static PrintRecord request(const Game& game, PrintRecord::Source source, const QString& received);

    // A request that could not be sent at all, filed as `outcome` with
    // `text`. `history` may be null.
    static void refuse(PrintHistory* history, PrintRecord record, const QString& text,
                       PrintRecord::Outcome outcome = PrintRecord::Outcome::Failed);

    // A request that held no game the station could read: filed as dropped,
    // with what arrived (cut to `MaxDroppedTextChars`) and why.
    static constexpr qsizetype MaxDroppedTextChars = 2000;
    static void drop(PrintHistory* history, PrintRecord::Source source, const QString& received, const QString& why,
                     const QString& senderId = {}, const QString& senderName = {});

    // Records `record` (made by request()) against `printer` and sends the
    // game. The answer and the reports are recorded even when the caller has
    // stopped caring, but never once `context` is gone; `history` may be null.
    // The job is followed when there is a history or a `followed`.
    // `held`: the entry was filed already (held for a person); it is
    // brought up to date instead of filed again.
    static void send(PrintPipeline& pipeline, PrintHistory* history, const Game& game, const PrinterInfo& printer,
                     PrintRecord record, QObject* context, Answered answered, Followed followed = {}, quint64 held = 0);
};
