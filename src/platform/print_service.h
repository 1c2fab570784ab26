// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// A page format in PDF points: the paper size and its four margins.
struct PageFormat
{
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
};

// One job as the station hands it to the print service.
struct PrintJobRequest
{
    QString printerUrl; // the printer's identity, as listed
    QString name; // job name the service shows
    PageFormat format; // the paper and margins asked of the printer
};

// The answer to a listing: the printers as records ("url", "name", "model",
// "location", "comment", "default", "available"), in the service's order, or
// an error text. The records are checked by whoever reads them.
struct PrinterListing
{
    std::optional<QString> error;
    std::vector<nlohmann::ordered_json> records;
};

// The answer to a print job: either an error text, or whether the service took
// the whole document, and the number it gave the job.
struct PrintOutcome
{
    bool printed = false;
    std::optional<QString> error;
    int jobId = 0;
    QString waitsBecause; // taken, but the printer cannot print it now: why
    // Never handed to the service: the station was ending before its turn.
    bool interrupted = false;
};

// A taken job's state, numbered as IPP numbers it. `Unknown`: the service
// no longer knows the job (it forgot it, or was reset), so what became of it
// cannot be told any more.
enum class JobState {
    Unknown = 0,
    Pending = 3,
    Held = 4,
    Processing = 5,
    Stopped = 6,
    Canceled = 7,
    Aborted = 8,
    Completed = 9
};

// What the service has seen of a job since it took it: sent whenever the
// job's state or its printer's problem changes, `final` on the last one.
struct JobReport
{
    JobState state = JobState::Pending;
    QString reason; // why a stopped, canceled or aborted job did not complete
    QString printerProblem; // why the printer cannot print now; empty while it can
    bool final = false; // the job ended, or the service stopped following it
};

// One job the service still holds, ended or not, as a start sees it when it
// looks for the jobs an earlier run handed over.
struct HeldJob
{
    int jobId = 0;
    QString name; // the job's name, as the station gave it
    JobState state = JobState::Unknown;
    QString printerUrl; // the queue it is on, as the service names it
    // Taken, but its document never arrived whole (the sender was killed
    // while handing it over): it will never print.
    bool incomplete = false;
};

// The answer to a look at the jobs: either an error text, or the jobs.
struct JobListing
{
    std::optional<QString> error;
    std::vector<HeldJob> jobs;
};

// The operating system's print service. Answers always arrive later, on the
// event loop of the thread that made the call, and never once `context` has
// been destroyed. Jobs for one printer reach it in the order of the calls.
class PrintService
{
public:
    virtual ~PrintService() = default;

    using ListCallback = std::function<void(PrinterListing)>;
    virtual void listPrinters(QObject* context, ListCallback done) = 0;

    // Asked on the event loop, possibly more than once, for the document laid
    // out for the service's page format. May throw std::exception; the job then
    // ends with the exception's text as its error.
    using DocumentProvider = std::function<QByteArray(const PageFormat& format)>;
    using PrintCallback = std::function<void(PrintOutcome)>;
    // `followed` hears what becomes of a job the service took, for a bounded time.
    using JobCallback = std::function<void(const JobReport&)>;
    virtual void printPdf(const PrintJobRequest& job, DocumentProvider document, QObject* context, PrintCallback done,
                          JobCallback followed) = 0;

    // Follows a job the service took before (in an earlier run of the
    // station) by its number, printing nothing: `followed` hears as it does
    // after printPdf, until the job ends or `forMs` has passed. A job the
    // service no longer knows ends at once as JobState::Unknown.
    virtual void followJob(const QString& printerUrl, int jobId, qint64 forMs, QObject* context,
                           JobCallback followed) = 0;

    // Every job the service still holds on any printer, ended ones too (as
    // long as the service keeps them), for a start to find the jobs of the
    // cards an earlier run sent by their names.
    using JobListCallback = std::function<void(JobListing)>;
    virtual void listJobs(QObject* context, JobListCallback done) = 0;
    // Takes back a job that will never print (its document never arrived
    // whole), so that the card can be offered again without printing twice.
    virtual void cancelJob(const QString& printerUrl, int jobId) = 0;

    // The station is ending. Jobs still waiting for their turn are never
    // handed over: each one's `done` hears an outcome marked `interrupted`,
    // as do jobs asked for from now on. Returns once the jobs being handed
    // over have their answers; all answers arrive on the event loop as
    // usual. Gives the number of jobs it interrupted.
    virtual int interruptWaiting() = 0;

    // Hears when a printer the service has printed to gets a problem, or when
    // it changes or clears (an empty text), for as long as `context` lives.
    using ConditionCallback = std::function<void(const QString& printerUrl, const QString& problem)>;
    virtual void watchPrinters(QObject* context, ConditionCallback changed) = 0;

    // Keeps looking at `printerUrl` every few seconds for as long as
    // `context` lives, jobs or none, so that a printer paused or out of
    // paper is known before a card is sent to it. The first look, fine or
    // not, and every change after it reach the `watchPrinters` callbacks.
    virtual void watchPrinter(const QString& printerUrl, QObject* context) = 0;
};
