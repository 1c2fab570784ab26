// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/notice_queue.h"
#include "desk/card_request.h"
#include "history/print_record.h"
#include "platform/print_service.h"
#include "printers/print_pipeline.h"
#include "printers/printer_info.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class PrintHistory;
class QObject;

// The one author of a card's history entry. Each stage a card passes tells
// the ledger what happened to it; the ledger files the entry the first time
// (held, refused, left to another station, sent ...) and brings that same
// entry up to date at every later step, so an entry reads the same whoever
// sent the card, and no card has two. Without a history (no data folder)
// every call is a no-op and the card still travels.
class CardLedger
{
public:
    // The service's answer and the notice that reports it; `unprintable`: the
    // orange word that follows it when the card boxed characters it lacks.
    using Answered = std::function<void(const PrintOutcome& outcome, const Notice& notice,
                                        const std::optional<Notice>& unprintable)>;
    // A later report on the job, with a notice when it is news to the user
    // (the job will not complete, or a new printer problem holds it up).
    using Followed = std::function<void(const JobReport& report, const std::optional<Notice>& news)>;

    explicit CardLedger(PrintHistory* history = nullptr);

    // The entry a request starts: the game as it arrived (its own JSON when
    // nothing arrived), where it came from and who sent it.
    static PrintRecord recordOf(const CardRequest& request);

    // A request that held no game the station could read: filed as dropped,
    // with what arrived (cut to `MaxDroppedTextChars`) and why.
    static constexpr qsizetype MaxDroppedTextChars = 2000;
    void drop(const PrintOrigin& origin, const QString& why) const;

    // The card has arrived: its entry is written now, waiting to be sent,
    // before anything else happens to it, so that a station killed a moment
    // later finds it at its next start. A card filed already keeps its entry.
    void file(CardRequest& request) const;

    // The card waits (for a person, or for the other stations' answers):
    // filed as held now, so a station killed meanwhile finds it at its next
    // start. A card filed already keeps its entry, now held.
    void hold(CardRequest& request) const;

    // The card will not be sent: `outcome` with `text`; `route`: the route
    // that named its board, when one did.
    void refuse(const CardRequest& request, const QString& text, PrintRecord::Outcome outcome,
                const QString& route = {}) const;

    // Another refusal of a burst whose first refused request holds `burst`'s
    // entry: that entry now says `text` (with the count), and this
    // request's own entry is taken away, so a flood costs one entry.
    void foldRefusal(const CardRequest& request, const CardRequest& burst, const QString& text) const;

    // Another live station prints it: in this station's history as theirs.
    void leaveTo(CardRequest& request, const QString& station) const;
    // Left to another station that never said it took it: maybe not printed.
    void doubt(const CardRequest& request, const QString& text) const;

    // A held card's wait ended without printing (discarded, interrupted).
    void close(const CardRequest& request, PrintRecord::Outcome outcome, const QString& text) const;

    // Records the card against `printer` and sends it through `pipeline`.
    // The answer and the reports are recorded even when the caller has
    // stopped caring, but never once `context` is gone. The job is followed
    // when there is a history or a `followed`.
    void send(PrintPipeline& pipeline, const CardRequest& request, const PrinterInfo& printer, const QString& route,
              QObject* context, Answered answered, Followed followed = {}) const;

private:
    QPointer<PrintHistory> m_history;
};
