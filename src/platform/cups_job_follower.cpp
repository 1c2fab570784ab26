// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/cups_job_follower.h"

#include "platform/cups_state_text.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

QStringList keywords(ipp_t* response, const char* name)
{
    QStringList values;
    ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_KEYWORD);
    for (int i = 0; attr && i < ippGetCount(attr); ++i)
        values << QString::fromUtf8(ippGetString(attr, i, nullptr));
    return values;
}

// One state and its reasons, or nothing when the scheduler would not say;
// `unknown` tells a scheduler that has no such job or printer from one that
// could not be asked.
std::optional<std::pair<int, QStringList>> ask(http_t* http, ipp_op_t op, const QByteArray& printerUrl, int jobId,
                                               const char* stateName, const char* reasonsName, bool* unknown = nullptr)
{
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUrl.constData());
    if (jobId > 0)
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const char* const wanted[] = {stateName, reasonsName};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    std::optional<std::pair<int, QStringList>> found;
    ipp_attribute_t* state = response ? ippFindAttribute(response, stateName, IPP_TAG_ENUM) : nullptr;
    if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING && state)
        found = std::make_pair(ippGetInteger(state, 0), keywords(response, reasonsName));
    if (unknown)
        *unknown = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    ippDelete(response);
    return found;
}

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

CupsJobFollower::CupsJobFollower(const CupsConnection& connection, Limits limits, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_limits(limits)
{
    m_worker.setMaxThreadCount(1);
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CupsJobFollower::look);
}

CupsJobFollower::~CupsJobFollower()
{
    m_worker.waitForDone();
}

void CupsJobFollower::follow(const QString& printerUrl, int jobId, const QString& problem, QObject* context,
                             PrintService::JobCallback followed, qint64 forMs)
{
    m_jobs.push_back({printerUrl, jobId, QDeadlineTimer(forMs < 0 ? m_limits.followMs : forMs), std::nullopt, context,
                      std::move(followed)});
    setProblem(printerUrl, problem);
    scheduleLook();
}

void CupsJobFollower::watchPrinters(QObject* context, PrintService::ConditionCallback changed)
{
    m_watchers.emplace_back(context, std::move(changed));
}

void CupsJobFollower::watchPrinter(const QString& printerUrl, QObject* context)
{
    m_watched.emplace_back(printerUrl, context);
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

void CupsJobFollower::scheduleLook()
{
    if (m_looking || m_timer.isActive())
        return;
    bool troubled = !m_jobs.empty();
    for (auto it = m_problems.constBegin(); !troubled && it != m_problems.constEnd(); ++it)
        troubled = !it->isEmpty();
    // Jobs and problems are followed closely; a printer only watched in
    // case it stops is looked at lightly.
    if (troubled)
        m_timer.start(m_limits.pollMs);
    else if (!m_watched.empty())
        m_timer.start(m_limits.watchMs);
}

void CupsJobFollower::look()
{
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
        if (HttpPtr http = connectToCups(c, error)) {
            // One Get-Jobs per printer; only a job that has left the list of
            // active ones (it ended, or was forgotten) is asked about alone,
            // once, for how it ended.
            QHash<QString, std::optional<QHash<int, std::pair<int, QStringList>>>> active;
            for (const auto& [url, id] : jobs) {
                auto known = active.find(url);
                if (known == active.end())
                    known = active.insert(url, activeJobs(http.get(), url.toUtf8()));
                if (*known) {
                    const auto state = (*known)->constFind(id);
                    if (state != (*known)->constEnd()) {
                        found.jobs.insert(id, *state);
                        continue;
                    }
                }
                bool unknown = false;
                if (auto state = ask(http.get(), IPP_OP_GET_JOB_ATTRIBUTES, url.toUtf8(), id, "job-state",
                                     "job-state-reasons", &unknown))
                    found.jobs.insert(id, *state);
                else if (unknown)
                    found.unknownJobs.insert(id);
            }
            for (const QString& url : printers) {
                bool unknown = false;
                if (auto state = ask(http.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, url.toUtf8(), 0, "printer-state",
                                     "printer-state-reasons", &unknown))
                    found.printers.insert(url, *state);
                else if (unknown)
                    found.unreachable.insert(url, QStringLiteral("the print service no longer has this printer"));
            }
        } else {
            // Silence here would leave the screen saying "ready" while no
            // card can reach a printer.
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
    for (auto it = found.printers.constBegin(); it != found.printers.constEnd(); ++it)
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
    for (auto job = m_jobs.begin(); job != m_jobs.end();) {
        const auto state = found.jobs.constFind(job->jobId);
        JobReport report = job->last.value_or(JobReport{});
        if (found.unknownJobs.contains(job->jobId)) {
            // Forgotten by the scheduler (its history purged, its spool
            // reset): whether it printed can no longer be told.
            report.state = JobState::Unknown;
            report.reason.clear();
        } else if (state != found.jobs.constEnd()) {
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
