// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/cups_print_service.h"

#include "core/log_categories.h"
#include "platform/cups_job_listing.h"
#include "platform/cups_state_text.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <cups/cups.h>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

bool wantsAuthentication(ipp_status_t status)
{
    return status == IPP_STATUS_ERROR_NOT_AUTHENTICATED || status == IPP_STATUS_ERROR_NOT_AUTHORIZED
        || status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
}

// The destination libcups would print to by default (environment, lpoptions,
// then the scheduler's own default), or empty.
std::string defaultQueueName(http_t* http)
{
    cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
    std::string name = dest && dest->name ? dest->name : "";
    cupsFreeDests(dest ? 1 : 0, dest);
    return name;
}

Json recordOf(const CupsQueue& q, const std::string& defaultName)
{
    Json record = Json::object();
    // A queue without a URI gives a record without "url", which the reader
    // refuses: an unaddressable printer cannot be chosen.
    if (!q.uri.empty())
        record["url"] = q.uri;
    if (!q.info.empty())
        record["name"] = q.info;
    else if (!q.name.empty())
        record["name"] = q.name;
    if (!q.makeAndModel.empty())
        record["model"] = q.makeAndModel;
    if (!q.location.empty())
        record["location"] = q.location;
    record["default"] = !q.name.empty() && q.name == defaultName;
    record["available"] = q.accepting && q.state != IPP_PSTATE_STOPPED;
    return record;
}

PrinterListing listOnWorker(const CupsConnection& c, CupsQueueCache& cache)
{
    PrinterListing listing;
    std::string error;
    http_t* http = keptConnection(c, error);
    std::vector<CupsQueue> queues;
    if (!http || !fetchCupsQueues(http, queues, error)) {
        dropKeptConnection();
        listing.error = QString::fromStdString(error);
        return listing;
    }
    const std::string defaultName = queues.empty() ? std::string() : defaultQueueName(http);
    for (const CupsQueue& q : queues)
        listing.records.push_back(recordOf(q, defaultName));
    cache.replace(std::move(queues));
    return listing;
}

// IPP measures media in hundredths of a millimetre.
int hundredthsOfMillimetre(double points)
{
    return int(std::lround(points * 2540.0 / 72.0));
}

// The paper and its margins as one media-col. A roll printer left to its own
// hardware margins would shrink or clip a card laid out edge to edge.
void addMedia(ipp_t* request, const PageFormat& format)
{
    ipp_t* size = ippNew();
    ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", hundredthsOfMillimetre(format.width));
    ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", hundredthsOfMillimetre(format.height));
    ipp_t* media = ippNew();
    ippAddCollection(media, IPP_TAG_ZERO, "media-size", size);
    ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-left-margin", hundredthsOfMillimetre(format.marginLeft));
    ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-right-margin",
                  hundredthsOfMillimetre(format.marginRight));
    ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-top-margin", hundredthsOfMillimetre(format.marginTop));
    ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-bottom-margin",
                  hundredthsOfMillimetre(format.marginBottom));
    ippAddCollection(request, IPP_TAG_JOB, "media-col", media);
    ippDelete(size);
    ippDelete(media);
}

PrintOutcome failed(std::string error)
{
    return PrintOutcome{false, QString::fromStdString(error), 0, {}};
}

// The queue a card goes to: from the kept list while the scheduler tells of
// its changes, else (or when it is not there) from a fresh listing.
std::optional<CupsQueue> queueFor(http_t* http, CupsQueueCache& cache, const std::string& url, bool fresh,
                                  std::string& error, bool* fromCache = nullptr)
{
    if (fromCache)
        *fromCache = false;
    if (!fresh && cache.isCurrent())
        if (std::optional<CupsQueue> queue = cache.find(url)) {
            if (fromCache)
                *fromCache = true;
            return queue;
        }
    std::vector<CupsQueue> queues;
    if (!fetchCupsQueues(http, queues, error))
        return std::nullopt;
    cache.replace(std::move(queues));
    if (std::optional<CupsQueue> queue = cache.find(url))
        return queue;
    error = "The printer " + url + " is no longer known to the print service";
    return std::nullopt;
}

// The document as a file libcups can stream and, when the scheduler asks
// for a password first, rewind and send again.
int documentFile(const QByteArray& pdf)
{
    const int fd = ::memfd_create("card", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    for (qsizetype at = 0; at < pdf.size();) {
        const ssize_t n = ::write(fd, pdf.constData() + at, size_t(pdf.size() - at));
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        at += n;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// One Print-Job over the worker's kept connection. The job carries the
// card's name (its history entry's), so a start finds it again by that name
// even when the station was killed between CUPS's answer and the record.
// The scheduler makes the job only once the whole document has arrived: a
// sender killed half-way leaves no job behind.
PrintOutcome printOnWorker(const CupsConnection& c, CupsQueueCache& cache, const PrintJobRequest& job,
                           const QByteArray& pdf)
{
    std::string error;
    http_t* http = keptConnection(c, error);
    if (!http)
        return failed(error);
    const std::string url = job.printerUrl.toStdString();
    bool fromCache = false;
    std::optional<CupsQueue> queue = queueFor(http, cache, url, false, error, &fromCache);
    if (!queue) {
        dropKeptConnection();
        return failed(error);
    }
    const int fd = documentFile(pdf);
    if (fd < 0)
        return failed("The card could not be handed to the print service: " + std::string(std::strerror(errno)));

    const std::string title = job.name.toStdString();
    const auto send = [&](const CupsQueue& q, int& jobId) {
        std::string resource = "/printers/" + q.name;
        char scheme[32], user[256], host[256], path[1024];
        int port = 0;
        if (httpSeparateURI(HTTP_URI_CODING_ALL, url.c_str(), scheme, sizeof scheme, user, sizeof user, host,
                            sizeof host, &port, path, sizeof path)
            >= HTTP_URI_STATUS_OK)
            resource = path;
        ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, url.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
        if (job.format.width > 0 && job.format.height > 0)
            addMedia(request, job.format);
        // The card is drawn at its final size: fitting it to the printer's
        // imageable area would shrink the text and the score boxes.
        ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "print-scaling", nullptr, "none");
        ::lseek(fd, 0, SEEK_SET);
        ipp_t* response = cupsDoIORequest(http, request, resource.c_str(), fd, -1);
        ipp_attribute_t* idAttr = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
        const ipp_status_t status = cupsLastError();
        jobId = status <= IPP_STATUS_OK_CONFLICTING && idAttr ? ippGetInteger(idAttr, 0) : 0;
        ippDelete(response);
        return status;
    };
    int jobId = 0;
    ipp_status_t status = send(*queue, jobId);
    if (jobId <= 0 && status == IPP_STATUS_ERROR_NOT_FOUND) {
        // The kept list named a queue the scheduler no longer has (or has
        // under another name): look again, once.
        queue = queueFor(http, cache, url, true, error, &fromCache);
        if (!queue) {
            ::close(fd);
            return failed(error);
        }
        status = send(*queue, jobId);
    }
    ::close(fd);
    if (jobId > 0) {
        // The kept state is as old as the last event the follower pulled: a
        // queue paused in that time would have the card called printed. Its
        // state is read once more now that the job is in, which also says
        // the truth for the moment the job was taken.
        if (fromCache)
            if (auto now = askCupsState(http, IPP_OP_GET_PRINTER_ATTRIBUTES, job.printerUrl.toUtf8(), 0,
                                        "printer-state", "printer-state-reasons")) {
                std::tie(queue->state, queue->reasons) = *now;
                cache.setState(url, queue->state, queue->reasons);
            }
        // A paused or stopped queue takes the job and keeps it: the card is
        // not printed, and the station must not say it was.
        return PrintOutcome{true, std::nullopt, jobId, printerProblemText(queue->state, queue->reasons)};
    }
    std::string text = wantsAuthentication(status)
        ? "The print queue " + queue->name + " asks for a user name and password, which the station does not send"
        : cupsErrorText();
    // What the connection holds after a refusal or a cut is not known: the
    // next card starts on a fresh one.
    dropKeptConnection();
    return failed(std::move(text));
}

} // namespace

CupsPrintService::CupsPrintService(const QString& server, CupsJobFollower::Limits follow, QObject* parent)
    : QObject(parent)
{
    // libcups keeps its settings per thread; read them once here so that every
    // worker talks to the same scheduler.
    if (server.isEmpty()) {
        m_host = cupsServer();
        m_port = ippPort();
    } else {
        m_host = server.toUtf8();
        const int colon = m_host.lastIndexOf(':');
        bool numeric = false;
        const int port = colon > 0 ? m_host.mid(colon + 1).toInt(&numeric) : 0;
        if (!m_host.startsWith('/') && numeric) {
            m_port = port;
            m_host.truncate(colon);
        } else {
            m_port = ippPort();
        }
    }
    m_encryption = cupsEncryption();
    m_pool.setMaxThreadCount(4);
    // A worker keeps its connection to the scheduler for as long as it lives.
    m_pool.setExpiryTimeout(-1);
    m_follower = new CupsJobFollower(connection(), follow, m_queues, this);
}

CupsConnection CupsPrintService::connection() const
{
    return CupsConnection{m_host, m_port, http_encryption_t(m_encryption)};
}

CupsPrintService::~CupsPrintService()
{
    // Each printer's line runs dry on the pool, so every job already handed
    // to this service still reaches CUPS.
    m_pool.waitForDone();
}

QString CupsPrintService::server() const
{
    const QString host = QString::fromUtf8(m_host);
    return host.startsWith(QLatin1Char('/')) ? host : host + QLatin1Char(':') + QString::number(m_port);
}

void CupsPrintService::enqueue(const QString& printerUrl, Task task)
{
    {
        const std::lock_guard lock(m_linesMutex);
        if (m_interrupted) {
            task.interrupt();
            return;
        }
        Line& line = m_lines[printerUrl];
        line.waiting.push_back(std::move(task));
        if (line.running)
            return;
        line.running = true;
    }
    m_pool.start([this, printerUrl] { runLine(printerUrl); });
}

int CupsPrintService::interruptWaiting()
{
    std::vector<Task> dropped;
    {
        const std::lock_guard lock(m_linesMutex);
        m_interrupted = true;
        for (Line& line : m_lines) {
            for (Task& task : line.waiting)
                dropped.push_back(std::move(task));
            line.waiting.clear();
        }
    }
    // A job half handed over is finished, not cut off: CUPS would keep a
    // job with no document. Its answer is posted before the interrupted
    // ones, so the answers still come back in the order of the calls.
    m_pool.waitForDone();
    for (Task& task : dropped)
        task.interrupt();
    return int(dropped.size());
}

// Runs on one worker until the printer's line is empty. Only one worker runs
// a line at a time, and it takes the jobs from the front, so CUPS sees them in
// the order they were handed in, while other printers' lines run beside it.
void CupsPrintService::runLine(const QString& printerUrl)
{
    for (;;) {
        Task task;
        {
            const std::lock_guard lock(m_linesMutex);
            Line& line = m_lines[printerUrl];
            if (line.waiting.empty()) {
                line.running = false;
                return;
            }
            task = std::move(line.waiting.front());
            line.waiting.pop_front();
        }
        task.send();
    }
}

template <typename Result>
void CupsPrintService::post(QPointer<QObject> guard, std::function<void(Result)> done, Result result)
{
    QMetaObject::invokeMethod(
        this,
        [guard, done = std::move(done), result = std::move(result)]() {
            if (guard)
                done(result);
        },
        Qt::QueuedConnection);
}

template <typename Result>
void CupsPrintService::deliver(QObject* context, std::function<void(Result)> done, std::function<Result()> work)
{
    QPointer<QObject> guard(context);
    m_pool.start([this, guard, done = std::move(done), work = std::move(work)]() mutable {
        post<Result>(guard, std::move(done), work());
    });
}

void CupsPrintService::listPrinters(QObject* context, ListCallback done)
{
    const CupsConnection c = connection();
    deliver<PrinterListing>(context, std::move(done), [c, queues = m_queues] { return listOnWorker(c, *queues); });
}

void CupsPrintService::listJobs(QObject* context, JobListCallback done)
{
    const CupsConnection c = connection();
    deliver<JobListing>(context, std::move(done), [c] { return listCupsJobs(c); });
}

void CupsPrintService::cancelJob(const QString& printerUrl, int jobId)
{
    const CupsConnection c = connection();
    m_pool.start([c, printerUrl, jobId] {
        std::string error;
        if (!cancelCupsJob(c, printerUrl, jobId, error))
            qCWarning(lcPrinting).noquote()
                << QStringLiteral("job %1 could not be canceled: %2").arg(jobId).arg(QString::fromStdString(error));
    });
}

void CupsPrintService::watchPrinter(const QString& printerUrl, QObject* context)
{
    m_follower->watchPrinter(printerUrl, context);
}

void CupsPrintService::watchPrinters(QObject* context, ConditionCallback changed)
{
    m_follower->watchPrinters(context, std::move(changed));
}

void CupsPrintService::followJob(const QString& printerUrl, int jobId, qint64 forMs, QObject* context,
                                 JobCallback followed)
{
    m_follower->follow(printerUrl, jobId, QString(), context, std::move(followed), forMs);
}

void CupsPrintService::printPdf(const PrintJobRequest& job, DocumentProvider document, QObject* context,
                                PrintCallback done, JobCallback followed)
{
    // The document is prepared here, on the caller's loop, for the page this
    // service will ask CUPS for; the worker only streams it.
    QByteArray pdf;
    std::optional<QString> prepareError;
    try {
        pdf = document(job.format);
    } catch (const std::exception& e) {
        prepareError = QString::fromUtf8(e.what());
    } catch (...) {
        prepareError = QStringLiteral("The document could not be prepared");
    }
    const CupsConnection c = connection();
    QPointer<QObject> guard(context);
    // Once CUPS has taken the job, it is followed from here, on this thread.
    QPointer<CupsJobFollower> follower(m_follower);
    PrintCallback answer = [guard, follower, url = job.printerUrl, done = std::move(done),
                            followed = std::move(followed)](PrintOutcome outcome) {
        done(outcome);
        if (outcome.printed && follower && guard && followed)
            follower->follow(url, outcome.jobId, outcome.waitsBecause, guard, followed, -1, true);
    };
    // A job that failed to prepare still waits its turn, so that answers come
    // back in the order the jobs were handed in.
    auto shared = std::make_shared<PrintCallback>(std::move(answer));
    Task task;
    task.send = [this, guard, shared, c, job, pdf, prepareError, queues = m_queues] {
        post<PrintOutcome>(guard, *shared,
                           prepareError ? PrintOutcome{false, prepareError, 0, {}}
                                        : printOnWorker(c, *queues, job, pdf));
    };
    task.interrupt = [this, guard, shared] {
        PrintOutcome interrupted{false, QStringLiteral("the station stopped before the card was sent"), 0, {}};
        interrupted.interrupted = true;
        post<PrintOutcome>(guard, *shared, std::move(interrupted));
    };
    enqueue(job.printerUrl, std::move(task));
}
