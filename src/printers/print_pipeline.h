// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/notice_queue.h"
#include "history/print_record.h"
#include "platform/print_service.h"
#include "printers/printer_info.h"
#include "scorecard/card_fit.h"
#include "scorecard/game.h"

#include <QObject>

#include <memory>
#include <optional>

// Turns a game into a job on a printer: the job's fixed values, the rendered
// scorecard whenever the service asks for it, and the notice for the answer.
class PrintPipeline
{
public:
    explicit PrintPipeline(PrintService& service)
        : m_service(service)
    { }

    // The job for `printer`: named after the history entry that records the
    // card ("Card 1234"; "Card" when none does), one 72 mm x 200 mm page, no
    // margins.
    static PrintJobRequest jobFor(const PrinterInfo& printer, qint64 entry = 0);

    // Hands the job to the service; `done` gets the service's answer on the
    // event loop (never once `context` is gone), `followed` what became of
    // the job afterwards. The game is copied: each job keeps its own document.
    // `fit`, when given, hears what the card could not show as soon as the
    // document is made (before the answer). `entry`: the card's history
    // entry, which names the job.
    void print(const Game& game, const PrinterInfo& printer, QObject* context, PrintService::PrintCallback done,
               PrintService::JobCallback followed = {}, std::shared_ptr<CardFit> fit = {}, qint64 entry = 0);

    // The notice that reports `outcome` of a job sent to the printer named
    // `printerName`: a job that went to a printer that cannot print now is
    // queued, not printed.
    static Notice noticeFor(const PrintOutcome& outcome, const QString& printerName);
    // The same for a card of the game `gameName`, titled with the game, told
    // honestly: a card that left parts off is no success, so the green
    // notice gives way to an orange one naming what is missing.
    static Notice noticeFor(const PrintOutcome& outcome, const QString& printerName, const QString& gameName,
                            const CardFit& fit);
    // The orange word that follows a card printed with boxes for characters
    // the faces lack; none when there were none, or no card went out.
    static std::optional<Notice> unprintableNotice(const PrintOutcome& outcome, const QString& gameName,
                                                   const CardFit& fit);

    // What the user has been told of one job so far.
    struct Told
    {
        QString problem; // the printer problem last named
        bool failure = false;
    };
    // The notice for a later report on the job of `gameName` on `printerName`,
    // when it is news: a job that will not complete, or a printer problem
    // that keeps the card waiting. A job that completes needs none.
    static std::optional<Notice> noticeFor(const JobReport& report, const QString& printerName, const QString& gameName,
                                           Told& told);

    // How the history files the service's first answer.
    static PrintRecord::Outcome recordedOutcome(const PrintOutcome& outcome);
    // A job state's word in the history: "pending" ... "completed".
    static QString stateName(JobState state);

private:
    PrintService& m_service;
};
