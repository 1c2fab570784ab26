// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "platform/print_service.h"

#include <QPointer>

#include <vector>

// A print service that records every call and answers only when the test
// says so, so that order, overlap and late answers can be staged.
class RecordingPrintService final : public PrintService
{
public:
    struct Listing
    {
        QPointer<QObject> context;
        ListCallback done;
    };
    struct Job
    {
        PrintJobRequest request;
        DocumentProvider document;
        QPointer<QObject> context;
        PrintCallback done;
        JobCallback followed;
        bool answered = false;
    };
    struct Watcher
    {
        QPointer<QObject> context;
        ConditionCallback changed;
    };
    // A job followed by its id, without printing.
    struct Follow
    {
        QString printerUrl;
        int jobId = 0;
        qint64 forMs = 0;
        QPointer<QObject> context;
        JobCallback followed;
    };

    void listPrinters(QObject* context, ListCallback done) override { listings.push_back({context, std::move(done)}); }
    void printPdf(const PrintJobRequest& job, DocumentProvider document, QObject* context, PrintCallback done,
                  JobCallback followed) override
    {
        jobs.push_back({job, std::move(document), context, std::move(done), std::move(followed)});
        if (interrupted)
            answerJob(jobs.size() - 1, interruptedOutcome());
    }
    void watchPrinter(const QString& printerUrl, QObject* context) override
    {
        watchedPrinters.push_back({printerUrl, context});
    }
    void watchPrinters(QObject* context, ConditionCallback changed) override
    {
        watchers.push_back({context, std::move(changed)});
    }
    void followJob(const QString& printerUrl, int jobId, qint64 forMs, QObject* context, JobCallback followed) override
    {
        follows.push_back({printerUrl, jobId, forMs, context, std::move(followed)});
    }
    void listJobs(QObject* context, JobListCallback done) override
    {
        jobListings.push_back({context, std::move(done)});
    }
    void cancelJob(const QString& printerUrl, int jobId) override { canceled.emplace_back(printerUrl, jobId); }
    void answerJobListing(size_t index, JobListing listing)
    {
        JobLook& look = jobListings.at(index);
        if (look.context)
            look.done(std::move(listing));
    }

    // As the real service does: every job not answered yet is answered as
    // interrupted (here, at once), and so is every later one.
    int interruptWaiting() override
    {
        interrupted = true;
        int count = 0;
        for (size_t i = 0; i < jobs.size(); ++i)
            if (!jobs[i].answered) {
                answerJob(i, interruptedOutcome());
                ++count;
            }
        return count;
    }
    static PrintOutcome interruptedOutcome()
    {
        PrintOutcome outcome{false, QStringLiteral("interrupted"), 0, QString()};
        outcome.interrupted = true;
        return outcome;
    }

    // Answers the listing at `index` (as the seam does: never once its
    // context is gone).
    void answerListing(size_t index, PrinterListing listing)
    {
        Listing& l = listings.at(index);
        if (l.context)
            l.done(std::move(listing));
    }
    void answerListing(size_t index, std::vector<nlohmann::ordered_json> records)
    {
        answerListing(index, PrinterListing{std::nullopt, std::move(records)});
    }
    void answerJob(size_t index, PrintOutcome outcome)
    {
        Job& j = jobs.at(index);
        j.answered = true;
        if (j.context)
            j.done(std::move(outcome));
    }

    // Reports what became of the job at `index`, once it was answered.
    void reportJob(size_t index, const JobReport& report)
    {
        Job& j = jobs.at(index);
        if (j.context && j.followed)
            j.followed(report);
    }
    void reportCondition(const QString& printerUrl, const QString& problem)
    {
        for (const Watcher& w : watchers)
            if (w.context)
                w.changed(printerUrl, problem);
    }

    std::vector<Listing> listings;
    std::vector<Job> jobs;
    std::vector<Watcher> watchers;
    std::vector<std::pair<QString, QPointer<QObject>>> watchedPrinters;
    std::vector<Follow> follows;
    struct JobLook
    {
        QPointer<QObject> context;
        JobListCallback done;
    };
    std::vector<JobLook> jobListings;
    std::vector<std::pair<QString, int>> canceled;
    bool interrupted = false;
};
