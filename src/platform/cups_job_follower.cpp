// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/cups_job_follower.h"

#include "core/log_categories.h"
#include "platform/cups_state_text.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

namespace {

// The jobs on one printer that have not ended (pending, held, processing,
// stopped), each with its state and reasons, in one request: the cost of a
// look grows with the printers, not with the jobs waiting on them. None when
// the scheduler would not answer.
std::optional<QHash<int, std::pair<int, QStringList>>> activeJobs(http_t* http, const QByteArray& printerUrl)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUrl.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    const char* const wanted[] = {"job-id", "job-state", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        return std::nullopt;
    }
    QHash<int, std::pair<int, QStringList>> jobs;
    int id = 0;
    int state = 0;
    QStringList reasons;
    const auto keep = [&] {
        if (id > 0 && state > 0)
            jobs.insert(id, {state, reasons});
        id = state = 0;
        reasons.clear();
    };
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr; attr = ippNextAttribute(response)) {
        const char* name = ippGetName(attr);
        if (!name) { // the separator between two jobs
            keep();
            continue;
        }
        if (!std::strcmp(name, "job-id") && ippGetValueTag(attr) == IPP_TAG_INTEGER)
            id = ippGetInteger(attr, 0);
        else if (!std::strcmp(name, "job-state") && ippGetValueTag(attr) == IPP_TAG_ENUM)
            state = ippGetInteger(attr, 0);
        else if (!std::strcmp(name, "job-state-reasons"))
            for (int i = 0; i < ippGetCount(attr); ++i)
                reasons << QString::fromUtf8(ippGetString(attr, i, nullptr));
    }
    keep();
    ippDelete(response);
    return jobs;
}

// The scheduler's root: a subscription there hears every queue and job.
constexpr const char* ServerUri = "ipp://localhost/";

bool transportFailed(ipp_status_t status)
{
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

ipp_t* subscriptionRequest(ipp_op_t op, int subscriptionId)
{
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, ServerUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    if (subscriptionId > 0 && op != IPP_OP_GET_NOTIFICATIONS)
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", subscriptionId);
    return request;
}

// Asks to be told of every printer's and job's changes. The id, or 0 with
// `refusal` set when the scheduler will not (and empty when it could not be
// asked at all).
int subscribe(http_t* http, int leaseSeconds, QString& refusal)
{
    ipp_t* request = subscriptionRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, 0);
    static const char* const events[] = {"printer-state-changed", "printer-added",     "printer-deleted",
                                         "printer-modified",      "job-state-changed", "job-completed"};
    ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", int(std::size(events)), nullptr,
                  events);
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", leaseSeconds);
    ipp_t* response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    ipp_attribute_t* id = response ? ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER) : nullptr;
    const int subscriptionId = status <= IPP_STATUS_OK_CONFLICTING && id ? ippGetInteger(id, 0) : 0;
    // A scheduler that asks for a password it will never get refuses as
    // surely as one that answers with an error status.
    const http_status_t answer = httpGetStatus(http);
    if (!subscriptionId && (answer == HTTP_STATUS_UNAUTHORIZED || answer == HTTP_STATUS_FORBIDDEN))
        refusal = QString::fromUtf8(httpStatus(answer));
    else if (!subscriptionId && !transportFailed(status))
        refusal = QString::fromStdString(cupsErrorText());
    ippDelete(response);
    return subscriptionId;
}

// Asks for another lease; false when the scheduler no longer has the subscription.
bool renew(http_t* http, int subscriptionId, int leaseSeconds)
{
    ipp_t* request = subscriptionRequest(IPP_OP_RENEW_SUBSCRIPTION, subscriptionId);
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", leaseSeconds);
    ippDelete(cupsDoRequest(http, request, "/"));
    return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

// What one Get-Notifications brought.
struct Events
{
    bool answered = false;
    bool gone = false; // the scheduler no longer has the subscription
    bool lost = false; // events were dropped before they were read
    bool printersChanged = false;
    int nextSequence = 1;
    QHash<int, std::pair<int, QStringList>> jobs; // the last state each job was reported in
};

Events pull(http_t* http, int subscriptionId, int sequence)
{
    Events events;
    events.nextSequence = sequence;
    ipp_t* request = subscriptionRequest(IPP_OP_GET_NOTIFICATIONS, subscriptionId);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", subscriptionId);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", sequence);
    ipp_t* response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        events.gone = true;
        ippDelete(response);
        return events;
    }
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        return events;
    }
    events.answered = true;
    int number = 0;
    int jobId = 0;
    int jobState = 0;
    QStringList jobReasons;
    bool printerEvent = false;
    bool first = true;
    const auto keep = [&] {
        if (number > 0) {
            if (first && number > sequence)
                events.lost = true;
            first = false;
            events.nextSequence = std::max(events.nextSequence, number + 1);
        }
        if (jobId > 0 && jobState > 0)
            events.jobs.insert(jobId, {jobState, jobReasons});
        events.printersChanged = events.printersChanged || printerEvent;
        number = jobId = jobState = 0;
        jobReasons.clear();
        printerEvent = false;
    };
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr; attr = ippNextAttribute(response)) {
        const char* name = ippGetName(attr);
        if (!name || ippGetGroupTag(attr) != IPP_TAG_EVENT_NOTIFICATION) { // between two events
            keep();
            continue;
        }
        if (!std::strcmp(name, "notify-sequence-number") && ippGetValueTag(attr) == IPP_TAG_INTEGER)
            number = ippGetInteger(attr, 0);
        else if (!std::strcmp(name, "notify-subscribed-event"))
            printerEvent = !std::strncmp(ippGetString(attr, 0, nullptr), "printer-", 8);
        else if (!std::strcmp(name, "notify-job-id") && ippGetValueTag(attr) == IPP_TAG_INTEGER)
            jobId = ippGetInteger(attr, 0);
        else if (!std::strcmp(name, "job-state") && ippGetValueTag(attr) == IPP_TAG_ENUM)
            jobState = ippGetInteger(attr, 0);
        else if (!std::strcmp(name, "job-state-reasons"))
            for (int i = 0; i < ippGetCount(attr); ++i)
                jobReasons << QString::fromUtf8(ippGetString(attr, i, nullptr));
    }
    keep();
    ippDelete(response);
    return events;
}

// Asks about each job on its own printer's list of active ones, and alone
// only once it has left that list (it ended, or was forgotten).
void lookAtJobs(http_t* http, const std::vector<std::pair<QString, int>>& jobs, CupsJobFollower::Look& found)
{
    QHash<QString, std::optional<QHash<int, std::pair<int, QStringList>>>> active;
    for (const auto& [url, id] : jobs) {
        auto known = active.find(url);
        if (known == active.end())
            known = active.insert(url, activeJobs(http, url.toUtf8()));
        if (*known) {
            const auto state = (*known)->constFind(id);
            if (state != (*known)->constEnd()) {
                found.jobs.insert(id, *state);
                continue;
            }
        }
        bool unknown = false;
        if (auto state = askCupsState(http, IPP_OP_GET_JOB_ATTRIBUTES, url.toUtf8(), id, "job-state",
                                      "job-state-reasons", &unknown))
            found.jobs.insert(id, *state);
        else if (unknown)
            found.unknownJobs.insert(id);
    }
}

bool ended(JobState state)
{
    return state == JobState::Canceled || state == JobState::Aborted || state == JobState::Completed
        || state == JobState::Unknown;
}

bool sameReport(const JobReport& a, const JobReport& b)
{
    return a.state == b.state && a.reason == b.reason && a.printerProblem == b.printerProblem && a.final == b.final;
}

} // namespace

void CupsJobFollower::RestBell::reset()
{
    const std::lock_guard lock(m_mutex);
    m_ringing = false;
}

void CupsJobFollower::RestBell::ring()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ringing = true;
    }
    m_rung.notify_all();
}

bool CupsJobFollower::RestBell::waitFor(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_rung.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ringing; });
}

CupsJobFollower::CupsJobFollower(const CupsConnection& connection, Limits limits,
                                 std::shared_ptr<CupsQueueCache> queues, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_queues(std::move(queues))
    , m_limits(limits)
{
    m_mode = m_limits.subscribe ? Mode::Untried : Mode::Polling;
    m_worker.setMaxThreadCount(1);
    // The worker keeps its connection to the scheduler between two asks.
    m_worker.setExpiryTimeout(-1);
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CupsJobFollower::look);
}

CupsJobFollower::~CupsJobFollower()
{
    m_bell->ring();
    m_worker.waitForDone();
    if (m_subscriptionId > 0) {
        // The scheduler would otherwise keep gathering events for nobody
        // until the lease ends.
        m_worker.start([c = m_connection, id = m_subscriptionId] {
            std::string error;
            if (http_t* http = keptConnection(c, error))
                ippDelete(cupsDoRequest(http, subscriptionRequest(IPP_OP_CANCEL_SUBSCRIPTION, id), "/"));
        });
        m_worker.waitForDone();
    }
}

void CupsJobFollower::follow(const QString& printerUrl, int jobId, const QString& problem, QObject* context,
                             PrintService::JobCallback followed, qint64 forMs, bool justTaken)
{
    Followed job{printerUrl,   jobId,   QDeadlineTimer(forMs < 0 ? m_limits.followMs : forMs),
                 std::nullopt, context, std::move(followed)};
    // Subscribed before the job existed: its events tell all, so it costs
    // the scheduler nothing beyond the next pull. It starts out as the
    // scheduler answered it, waiting, which is no news to report.
    const bool told = justTaken && m_mode == Mode::Subscribed && m_subscriptionId > 0;
    const JobReport taken{JobState::Pending, {}, problem, false};
    if (told)
        job.last = taken;
    else
        m_newJobs.insert(jobId);
    QPointer<QObject> tellTo = job.context;
    PrintService::JobCallback tell = job.followed;
    m_jobs.push_back(std::move(job));
    // A job is followed at the quicker pace, from now, not after the rest
    // (on the worker, or on the timer when the lease is renewed first).
    m_bell->ring();
    if (m_timer.isActive() && m_timer.remainingTime() > m_limits.notifyMs)
        m_timer.stop();
    setProblem(printerUrl, problem);
    // Its first look is not left to the pace of the asks for events.
    if (!told && m_mode != Mode::Polling && !m_looking)
        m_timer.start(0);
    scheduleLook();
    // Said here, before any event about it can be: a later report must
    // never be overtaken by this first one.
    if (told && tellTo && tell)
        tell(taken);
}

void CupsJobFollower::watchPrinters(QObject* context, PrintService::ConditionCallback changed)
{
    m_watchers.emplace_back(context, std::move(changed));
}

void CupsJobFollower::watchPrinter(const QString& printerUrl, QObject* context)
{
    m_watched.emplace_back(printerUrl, context);
    m_newPrinters.insert(printerUrl);
    m_bell->ring();
    // With its watcher gone (signed out) a resting worker would go on
    // asking for nobody: the rest is cut short, and the next exchange finds
    // nothing left to watch.
    if (context)
        connect(context, &QObject::destroyed, this, [bell = m_bell] { bell->ring(); });
    // Its first look says "ready" too: the screen should not wait for it.
    m_problems.remove(printerUrl);
    if (!m_looking)
        m_timer.start(0);
}

bool CupsJobFollower::isWatched(const QString& printerUrl) const
{
    for (const auto& [url, context] : m_watched)
        if (context && url == printerUrl)
            return true;
    return false;
}

void CupsJobFollower::setProblem(const QString& printerUrl, const QString& problem)
{
    const auto known = m_problems.constFind(printerUrl);
    if (known != m_problems.constEnd() && *known == problem)
        return;
    // A printer first seen fine is no news, unless someone watches it.
    const bool news = known != m_problems.constEnd() || !problem.isEmpty() || isWatched(printerUrl);
    m_problems.insert(printerUrl, problem);
    if (!news)
        return;
    for (const auto& [context, changed] : m_watchers)
        if (context)
            changed(printerUrl, problem);
}

bool CupsJobFollower::isRelevant(const QString& printerUrl) const
{
    if (m_problems.contains(printerUrl) || isWatched(printerUrl))
        return true;
    return std::any_of(m_jobs.begin(), m_jobs.end(), [&](const Followed& job) { return job.printerUrl == printerUrl; });
}

void CupsJobFollower::scheduleLook()
{
    if (m_looking || m_timer.isActive())
        return;
    if (m_mode == Mode::Subscribed) {
        // Told, not asking: one ask for the events per interval, and none
        // at all while there is nothing to follow.
        if (!m_newPrinters.isEmpty() || !m_newJobs.isEmpty())
            m_timer.start(0); // their first look is not left to the pace
        else if (!m_jobs.empty() || hasPrinterProblem())
            m_timer.start(m_limits.notifyMs);
        else if (restsOnWorker())
            m_timer.start(0); // the look itself begins with the rest
        else if (isWatchingAny())
            m_timer.start(m_limits.restingNotifyMs);
        return;
    }
    const bool troubled = !m_jobs.empty() || hasPrinterProblem();
    // Jobs and problems are followed closely; a printer only watched in
    // case it stops is looked at lightly.
    if (troubled)
        m_timer.start(m_limits.pollMs);
    else if (!m_watched.empty())
        m_timer.start(m_limits.watchMs);
}

bool CupsJobFollower::restsOnWorker() const
{
    if (m_mode != Mode::Subscribed || m_subscriptionId <= 0 || m_lookAtAll || !m_jobs.empty() || !m_newJobs.isEmpty()
        || !m_newPrinters.isEmpty())
        return false;
    // The lease is renewed by the window's thread, in an exchange of its own.
    if (m_clock.elapsed() + m_limits.restingNotifyMs >= m_renewAt)
        return false;
    return !hasPrinterProblem() && isWatchingAny();
}

bool CupsJobFollower::hasPrinterProblem() const
{
    return std::any_of(m_problems.constBegin(), m_problems.constEnd(),
                       [](const QString& problem) { return !problem.isEmpty(); });
}

bool CupsJobFollower::isWatchingAny() const
{
    return std::any_of(m_watched.begin(), m_watched.end(), [](const auto& w) { return w.second; });
}

void CupsJobFollower::look()
{
    if (m_mode != Mode::Polling) {
        // Only healthy printers to watch and nothing to look at: the worker
        // rests, asks for the events, and rests again after each quiet
        // answer. The window's thread hears back only when there is news,
        // the lease is to be renewed, or the rest is cut short.
        const bool resting = restsOnWorker();
        m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(), [](const auto& w) { return !w.second; }),
                        m_watched.end());
        // What must be looked at, not only listened for: what is new, or
        // everything when the events could not be trusted.
        std::vector<std::pair<QString, int>> jobs;
        QSet<QString> printers = m_newPrinters;
        for (const Followed& job : m_jobs)
            if (m_lookAtAll || m_subscriptionId == 0 || m_newJobs.contains(job.jobId))
                jobs.emplace_back(job.printerUrl, job.jobId);
        QSet<QString> all = printers;
        for (const Followed& job : m_jobs)
            all.insert(job.printerUrl);
        for (const auto& [url, context] : m_watched)
            all.insert(url);
        for (auto it = m_problems.constBegin(); it != m_problems.constEnd(); ++it)
            if (!it->isEmpty())
                all.insert(it.key());
        if (m_lookAtAll || m_subscriptionId == 0)
            printers = all;
        m_newJobs.clear();
        m_newPrinters.clear();
        m_lookAtAll = false;
        if (all.isEmpty() && m_subscriptionId == 0) {
            scheduleLook();
            return;
        }
        m_looking = true;
        const int lease = m_limits.leaseSeconds;
        const bool renewDue = m_subscriptionId > 0 && m_clock.elapsed() >= m_renewAt;
        const qint64 renewInMs = std::max<qint64>(0, m_renewAt - m_clock.elapsed());
        m_bell->reset();
        m_worker.start([this, c = m_connection, queues = m_queues, id = m_subscriptionId, sequence = m_nextSequence,
                        lease, renewDue, jobs, printers, all, resting, restMs = m_limits.restingNotifyMs,
                        renewBy = QDeadlineTimer(renewInMs), bell = m_bell] {
            for (;;) {
                // Cut short, or the lease soon to be renewed: the window's
                // thread decides what comes next, with nothing asked.
                if (resting && (renewBy.remainingTime() <= restMs || bell->waitFor(restMs))) {
                    Look rested;
                    rested.subscriptionId = id;
                    rested.nextSequence = sequence;
                    QMetaObject::invokeMethod(
                        this, [this, rested] { apply(rested); }, Qt::QueuedConnection);
                    return;
                }
                Look found;
                found.subscriptionId = id;
                found.nextSequence = sequence;
                std::string error;
                http_t* http = keptConnection(c, error);
                bool printersChanged = !printers.isEmpty();
                std::vector<std::pair<QString, int>> toLook = jobs;
                if (http && found.subscriptionId == 0) {
                    found.subscriptionId = subscribe(http, lease, found.refusal);
                    found.nextSequence = 1;
                    found.renewed = found.subscriptionId > 0;
                    if (!found.subscriptionId) {
                        // What a refused request leaves on the connection is
                        // not known: the looks go over a fresh one.
                        dropKeptConnection();
                        http = keptConnection(c, error);
                    }
                } else if (http && renewDue) {
                    if (renew(http, found.subscriptionId, lease))
                        found.renewed = true;
                    else if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
                        found.subscriptionId = 0;
                }
                if (http && found.subscriptionId > 0 && id == found.subscriptionId) {
                    const Events events = pull(http, found.subscriptionId, sequence);
                    if (events.gone) {
                        // Its lease ran out, or the scheduler lost it: a new one
                        // on the next exchange, and nothing trusted till then.
                        found.subscriptionId = 0;
                    } else if (!events.answered) {
                        found.failed = true;
                    } else {
                        found.nextSequence = events.nextSequence;
                        found.jobs = events.jobs;
                        found.eventsLost = events.lost;
                        printersChanged = printersChanged || events.printersChanged;
                    }
                }
                if (http && !found.failed) {
                    // Looked at after the events, so a look outranks an event it followed.
                    lookAtJobs(http, toLook, found);
                    if (printersChanged || found.subscriptionId == 0 || id != found.subscriptionId) {
                        std::vector<CupsQueue> listed;
                        if (fetchCupsQueues(http, listed, error)) {
                            for (const CupsQueue& q : listed) {
                                const QString url = QString::fromStdString(q.uri);
                                if (all.contains(url) || printers.contains(url))
                                    found.printers.insert(url, {q.state, q.reasons});
                            }
                            for (const QString& url : all)
                                if (!found.printers.contains(url))
                                    found.unreachable.insert(
                                        url, QStringLiteral("the print service no longer has this printer"));
                            queues->replace(std::move(listed));
                        } else {
                            found.failed = true;
                        }
                    }
                }
                if (!http || found.failed) {
                    found.failed = true;
                    dropKeptConnection();
                    // Silence here would leave the screen saying "ready" while no
                    // card can reach a printer.
                    for (const QString& url : all)
                        found.unreachable.insert(url, QStringLiteral("the print service cannot be reached"));
                }
                // A card trusts the kept states only while events keep them current.
                queues->setCurrent(!found.failed && found.subscriptionId > 0);
                const bool quiet = resting && !found.failed && !found.renewed && !found.eventsLost
                    && found.refusal.isEmpty() && found.subscriptionId == id && found.nextSequence == sequence
                    && found.jobs.isEmpty() && found.unknownJobs.isEmpty() && found.printers.isEmpty()
                    && found.unreachable.isEmpty();
                if (quiet)
                    continue;
                QMetaObject::invokeMethod(
                    this, [this, found] { apply(found); }, Qt::QueuedConnection);
                return;
            }
        });
        return;
    }

    m_newJobs.clear();
    m_newPrinters.clear();
    QSet<QString> printers;
    std::vector<std::pair<QString, int>> jobs;
    for (const Followed& job : m_jobs) {
        printers.insert(job.printerUrl);
        jobs.emplace_back(job.printerUrl, job.jobId);
    }
    for (auto it = m_problems.constBegin(); it != m_problems.constEnd(); ++it)
        if (!it->isEmpty())
            printers.insert(it.key());
    m_watched.erase(std::remove_if(m_watched.begin(), m_watched.end(), [](const auto& w) { return !w.second; }),
                    m_watched.end());
    const qint64 now = m_clock.elapsed();
    for (const auto& [url, context] : m_watched) {
        if (printers.contains(url))
            continue;
        const auto looked = m_watchLookedAt.constFind(url);
        // A timer may fire a little early: a look due within a poll counts as due.
        if (looked != m_watchLookedAt.constEnd() && now - *looked < m_limits.watchMs - m_limits.pollMs)
            continue;
        printers.insert(url);
    }
    for (const QString& url : std::as_const(printers))
        m_watchLookedAt.insert(url, now);
    if (printers.isEmpty()) {
        // Jobs only wait for their own printers' next look.
        scheduleLook();
        return;
    }

    m_looking = true;
    const CupsConnection c = m_connection;
    m_worker.start([this, c, jobs, printers] {
        Look found;
        std::string error;
        if (http_t* http = keptConnection(c, error)) {
            lookAtJobs(http, jobs, found);
            for (const QString& url : printers) {
                bool unknown = false;
                if (auto state = askCupsState(http, IPP_OP_GET_PRINTER_ATTRIBUTES, url.toUtf8(), 0, "printer-state",
                                              "printer-state-reasons", &unknown))
                    found.printers.insert(url, *state);
                else if (unknown)
                    found.unreachable.insert(url, QStringLiteral("the print service no longer has this printer"));
            }
        } else {
            dropKeptConnection();
            for (const QString& url : printers)
                found.unreachable.insert(url, QStringLiteral("the print service cannot be reached"));
        }
        QMetaObject::invokeMethod(
            this, [this, found] { apply(found); }, Qt::QueuedConnection);
    });
}

void CupsJobFollower::apply(const Look& found)
{
    m_looking = false;
    if (m_mode != Mode::Polling) {
        if (!found.refusal.isEmpty()) {
            m_mode = Mode::Polling;
            qCWarning(lcPrinting).noquote()
                << QStringLiteral("The print service does not report printer and job changes (%1); the station asks "
                                  "it every few seconds instead")
                       .arg(found.refusal);
        } else if (found.subscriptionId > 0) {
            // A new subscription's exchange looked at everything already.
            m_mode = Mode::Subscribed;
            m_subscriptionId = found.subscriptionId;
            m_nextSequence = found.nextSequence;
            if (found.renewed)
                m_renewAt = m_clock.elapsed() + qint64(m_limits.leaseSeconds) * 1000 * 2 / 3;
        } else {
            m_subscriptionId = 0;
        }
        // After a failed exchange the events may have missed a change.
        m_lookAtAll = m_lookAtAll || found.failed || found.eventsLost;
    }
    for (auto it = found.printers.constBegin(); it != found.printers.constEnd(); ++it)
        if (m_mode == Mode::Polling || isRelevant(it.key()))
            setProblem(it.key(), printerProblemText(it->first, it->second));
    for (auto it = found.unreachable.constBegin(); it != found.unreachable.constEnd(); ++it)
        setProblem(it.key(), it.value());

    // Called once the list is settled: a callback may hand in the next job.
    struct Due
    {
        QPointer<QObject> context;
        PrintService::JobCallback followed;
        JobReport report;
    };
    std::vector<Due> reports;
    for (auto it = found.jobs.constBegin(); it != found.jobs.constEnd(); ++it) {
        const bool followed =
            std::any_of(m_jobs.begin(), m_jobs.end(), [&](const Followed& job) { return job.jobId == it.key(); });
        if (followed)
            continue;
        if (!m_unclaimed.contains(it.key()))
            m_unclaimedOrder.push_back(it.key());
        m_unclaimed.insert(it.key(), it.value());
    }
    constexpr std::size_t UnclaimedKept = 256;
    while (m_unclaimedOrder.size() > UnclaimedKept) {
        m_unclaimed.remove(m_unclaimedOrder.front());
        m_unclaimedOrder.erase(m_unclaimedOrder.begin());
    }
    for (auto job = m_jobs.begin(); job != m_jobs.end();) {
        std::optional<std::pair<int, QStringList>> state;
        if (const auto heard = found.jobs.constFind(job->jobId); heard != found.jobs.constEnd())
            state = *heard;
        // Heard of before it was followed: the pull overtook the answer to
        // the job's own Print-Job. What this exchange found is newer.
        if (const auto early = m_unclaimed.constFind(job->jobId); early != m_unclaimed.constEnd()) {
            if (!state)
                state = *early;
            m_unclaimed.erase(early);
            m_unclaimedOrder.erase(std::find(m_unclaimedOrder.begin(), m_unclaimedOrder.end(), job->jobId));
        }
        // Followed while this exchange was under way: its first look is the next one's.
        if (m_newJobs.contains(job->jobId) && !state && !found.unknownJobs.contains(job->jobId)
            && !job->deadline.hasExpired()) {
            ++job;
            continue;
        }
        JobReport report = job->last.value_or(JobReport{});
        if (found.unknownJobs.contains(job->jobId)) {
            // Forgotten by the scheduler (its history purged, its spool
            // reset): whether it printed can no longer be told.
            report.state = JobState::Unknown;
            report.reason.clear();
        } else if (state) {
            report.state = JobState(state->first);
            const bool failed = report.state == JobState::Stopped || report.state == JobState::Canceled
                || report.state == JobState::Aborted;
            report.reason = failed ? jobFailureText(state->first, state->second) : QString();
        }
        report.printerProblem = m_problems.value(job->printerUrl);
        report.final = ended(report.state) || job->deadline.hasExpired();
        const bool news = !job->last || !sameReport(*job->last, report);
        job->last = report;
        if (news && job->context)
            reports.push_back({job->context, job->followed, report});
        if (report.final || !job->context)
            job = m_jobs.erase(job);
        else
            ++job;
    }
    scheduleLook();
    for (const Due& due : reports)
        if (due.context)
            due.followed(due.report);
}
