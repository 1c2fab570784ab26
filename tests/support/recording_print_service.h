#pragma once

#include "platform/print_service.h"

#include <QPointer>

#include <vector>

// A print service that records every call and answers only when the test
// says so, so that order, overlap and late answers can be staged.
class RecordingPrintService final : public PrintService {
public:
    struct Listing {
        QPointer<QObject> context;
        ListCallback done;
    };
    struct Job {
        PrintJobRequest request;
        DocumentProvider document;
        QPointer<QObject> context;
        PrintCallback done;
        JobCallback followed;
    };
    struct Watcher {
        QPointer<QObject> context;
        ConditionCallback changed;
    };

    void listPrinters(QObject* context, ListCallback done) override
    {
        listings.push_back({context, std::move(done)});
    }
    void printPdf(const PrintJobRequest& job, DocumentProvider document, QObject* context,
                  PrintCallback done, JobCallback followed) override
    {
        jobs.push_back({job, std::move(document), context, std::move(done), std::move(followed)});
    }
    void watchPrinters(QObject* context, ConditionCallback changed) override
    {
        watchers.push_back({context, std::move(changed)});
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
};
