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
#include <cups/cups.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// What the station needs of one queue, as the scheduler reports it.
struct Queue
{
    std::string name;
    std::string uri; // first printer-uri-supported value
    std::string info;
    std::string makeAndModel;
    std::string location;
    bool accepting = true;
    int state = IPP_PSTATE_IDLE;
    QStringList reasons; // printer-state-reasons
};

bool wantsAuthentication(ipp_status_t status)
{
    return status == IPP_STATUS_ERROR_NOT_AUTHENTICATED || status == IPP_STATUS_ERROR_NOT_AUTHORIZED
        || status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
}

std::string text(ipp_attribute_t* attr)
{
    const char* value = ippGetString(attr, 0, nullptr);
    return value ? value : "";
}

// Lists every queue with the attributes the station reads. Returns false with
// CUPS's own error text when the scheduler refuses; no queues is no error.
bool fetchQueues(http_t* http, std::vector<Queue>& queues, std::string& error)
{
    static const char* const attributes[] = {
        "printer-name",     "printer-uri-supported",     "printer-info",  "printer-make-and-model",
        "printer-location", "printer-is-accepting-jobs", "printer-state", "printer-state-reasons",
    };
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(attributes)),
                  nullptr, attributes);
    ipp_t* response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        return true;
    }
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        error = cupsErrorText();
        ippDelete(response);
        return false;
    }

    ipp_attribute_t* attr = ippFirstAttribute(response);
    while (attr) {
        while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
            attr = ippNextAttribute(response);
        if (!attr)
            break;
        Queue q;
        for (; attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER; attr = ippNextAttribute(response)) {
            const char* name = ippGetName(attr);
            if (!name)
                continue;
            if (!std::strcmp(name, "printer-name"))
                q.name = text(attr);
            else if (!std::strcmp(name, "printer-uri-supported"))
                q.uri = text(attr);
            else if (!std::strcmp(name, "printer-info"))
                q.info = text(attr);
            else if (!std::strcmp(name, "printer-make-and-model"))
                q.makeAndModel = text(attr);
            else if (!std::strcmp(name, "printer-location"))
                q.location = text(attr);
            else if (!std::strcmp(name, "printer-is-accepting-jobs") && ippGetValueTag(attr) == IPP_TAG_BOOLEAN)
                q.accepting = ippGetBoolean(attr, 0);
            else if (!std::strcmp(name, "printer-state") && ippGetValueTag(attr) == IPP_TAG_ENUM)
                q.state = ippGetInteger(attr, 0);
            else if (!std::strcmp(name, "printer-state-reasons"))
                for (int i = 0; i < ippGetCount(attr); ++i)
                    q.reasons << QString::fromUtf8(ippGetString(attr, i, nullptr));
        }
        queues.push_back(std::move(q));
    }
    ippDelete(response);
    return true;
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

Json recordOf(const Queue& q, const std::string& defaultName)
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

PrinterListing listOnWorker(const CupsConnection& c)
{
    PrinterListing listing;
    std::string error;
    HttpPtr http = connectToCups(c, error);
    std::vector<Queue> queues;
    if (!http || !fetchQueues(http.get(), queues, error)) {
        listing.error = QString::fromStdString(error);
        return listing;
    }
    const std::string defaultName = queues.empty() ? std::string() : defaultQueueName(http.get());
    for (const Queue& q : queues)
        listing.records.push_back(recordOf(q, defaultName));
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

PrintOutcome printOnWorker(const CupsConnection& c, const PrintJobRequest& job, const QByteArray& pdf)
{
    std::string error;
    HttpPtr http = connectToCups(c, error);
    std::vector<Queue> queues;
    if (!http || !fetchQueues(http.get(), queues, error))
        return failed(error);

    // The URL is the printer's identity: only an exact match may take the job
    // (the scheduler itself would also take a queue name in another case).
    const std::string url = job.printerUrl.toStdString();
    const auto queue = std::find_if(queues.begin(), queues.end(), [&](const Queue& q) { return q.uri == url; });
    if (queue == queues.end())
        return failed("The printer " + url + " is no longer known to the print service");
    const char* const name = queue->name.c_str();

    // Create-Job goes straight to the queue found above. cupsCreateJob and the
    // destination API would first fetch the queue's whole capability set,
    // which costs more than the job itself.
    std::string resource = "/printers/" + queue->name;
    char scheme[32], user[256], host[256], path[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, url.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                        &port, path, sizeof path)
        >= HTTP_URI_STATUS_OK)
        resource = path;
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, url.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const std::string title = job.name.toStdString();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    if (job.format.width > 0 && job.format.height > 0)
        addMedia(request, job.format);
    // The card is drawn at its final size: fitting it to the printer's
    // imageable area would shrink the text and the score boxes.
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "print-scaling", nullptr, "none");
    ipp_t* response = cupsDoRequest(http.get(), request, resource.c_str());
    ipp_attribute_t* idAttr = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
    const int jobId = cupsLastError() <= IPP_STATUS_OK_CONFLICTING && idAttr ? ippGetInteger(idAttr, 0) : 0;
    ippDelete(response);
    if (jobId <= 0 && wantsAuthentication(cupsLastError()))
        return failed("The print queue " + queue->name
                      + " asks for a user name and password, which the station does not send");
    if (jobId <= 0)
        return failed(cupsErrorText());

    const auto abandon = [&](std::string message) {
        cupsCancelJob2(http.get(), name, jobId, 0);
        return failed(std::move(message));
    };
    if (cupsStartDocument(http.get(), name, jobId, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
        return abandon(cupsErrorText());

    constexpr qsizetype chunk = 64 * 1024;
    for (qsizetype at = 0; at < pdf.size(); at += chunk) {
        const size_t length = size_t(std::min(chunk, pdf.size() - at));
        if (cupsWriteRequestData(http.get(), pdf.constData() + at, length) != HTTP_STATUS_CONTINUE) {
            const std::string writeError = cupsErrorText();
            cupsFinishDocument(http.get(), name);
            return abandon(writeError);
        }
    }
    if (cupsFinishDocument(http.get(), name) > IPP_STATUS_OK_CONFLICTING)
        return abandon(cupsErrorText());
    // A paused or stopped queue takes the job and keeps it: the card is not
    // printed, and the station must not say it was.
    return PrintOutcome{true, std::nullopt, jobId, printerProblemText(queue->state, queue->reasons)};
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
    m_follower = new CupsJobFollower(connection(), follow, this);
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
    deliver<PrinterListing>(context, std::move(done), [c] { return listOnWorker(c); });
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
            follower->follow(url, outcome.jobId, outcome.waitsBecause, guard, followed);
    };
    // A job that failed to prepare still waits its turn, so that answers come
    // back in the order the jobs were handed in.
    auto shared = std::make_shared<PrintCallback>(std::move(answer));
    Task task;
    task.send = [this, guard, shared, c, job, pdf, prepareError] {
        post<PrintOutcome>(guard, *shared,
                           prepareError ? PrintOutcome{false, prepareError, 0, {}} : printOnWorker(c, job, pdf));
    };
    task.interrupt = [this, guard, shared] {
        PrintOutcome interrupted{false, QStringLiteral("the station stopped before the card was sent"), 0, {}};
        interrupted.interrupted = true;
        post<PrintOutcome>(guard, *shared, std::move(interrupted));
    };
    enqueue(job.printerUrl, std::move(task));
}
