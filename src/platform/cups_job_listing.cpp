// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/cups_job_listing.h"

#include <cstring>
#include <string>
#include <iterator>

namespace {

bool hasKeyword(ipp_attribute_t* attr, const char* keyword)
{
    for (int i = 0; i < ippGetCount(attr); ++i)
        if (const char* value = ippGetString(attr, i, nullptr); value && !std::strcmp(value, keyword))
            return true;
    return false;
}

// The name of one job, asked of the job itself: the scheduler loads an ended
// job's attributes for that, where Get-Jobs answers from what it keeps in
// memory. Empty when it has none to give.
QString askJobName(http_t* http, int jobId)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-name");
    ipp_t* response = cupsDoRequest(http, request, "/");
    QString name;
    if (ipp_attribute_t* attr = response ? ippFindAttribute(response, "job-name", IPP_TAG_ZERO) : nullptr)
        name = QString::fromUtf8(ippGetString(attr, 0, nullptr));
    ippDelete(response);
    return name;
}

} // namespace

JobListing listCupsJobs(const CupsConnection& connection)
{
    JobListing listing;
    std::string error;
    HttpPtr http = connectToCups(connection, error);
    if (!http) {
        listing.error = QString::fromStdString(error);
        return listing;
    }
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    // The scheduler's root names every queue at once.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    // The scheduler hides other users' job names; the station's jobs are the
    // user's own, so their names show.
    const char* const wanted[] = {"job-id", "job-name", "job-state", "job-printer-uri", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(wanted)), nullptr,
                  wanted);
    ipp_t* response = cupsDoRequest(http.get(), request, "/");
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        return listing;
    }
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        listing.error = QString::fromStdString(cupsErrorText());
        ippDelete(response);
        return listing;
    }
    HeldJob job;
    const auto keep = [&] {
        if (job.jobId > 0)
            listing.jobs.push_back(job);
        job = HeldJob{};
    };
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr; attr = ippNextAttribute(response)) {
        const char* name = ippGetName(attr);
        if (!name || ippGetGroupTag(attr) != IPP_TAG_JOB) { // between two jobs
            keep();
            continue;
        }
        if (!std::strcmp(name, "job-id") && ippGetValueTag(attr) == IPP_TAG_INTEGER)
            job.jobId = ippGetInteger(attr, 0);
        else if (!std::strcmp(name, "job-name"))
            job.name = QString::fromUtf8(ippGetString(attr, 0, nullptr));
        else if (!std::strcmp(name, "job-state") && ippGetValueTag(attr) == IPP_TAG_ENUM)
            job.state = JobState(ippGetInteger(attr, 0));
        else if (!std::strcmp(name, "job-printer-uri"))
            job.printerUrl = QString::fromUtf8(ippGetString(attr, 0, nullptr));
        else if (!std::strcmp(name, "job-state-reasons"))
            // The scheduler says so of a job whose sender never finished
            // handing over its document.
            job.incomplete = hasKeyword(attr, "job-incoming");
    }
    keep();
    ippDelete(response);
    // CUPS 2.4 leaves job-name out of Get-Jobs for a job that ended and was
    // put away (soon after it completes): the very card that printed while
    // the station was down. Each such job is asked for its name on the same
    // connection (about a millisecond each, at most the scheduler's 500 kept
    // jobs), so that card is found and not offered a second time.
    for (HeldJob& job : listing.jobs)
        if (job.name.isEmpty())
            job.name = askJobName(http.get(), job.jobId);
    return listing;
}

bool cancelCupsJob(const CupsConnection& connection, const QString& printerUrl, int jobId, std::string& error)
{
    HttpPtr http = connectToCups(connection, error);
    if (!http)
        return false;
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    const QByteArray url = printerUrl.toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, url.constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippDelete(cupsDoRequest(http.get(), request, "/jobs/"));
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        error = cupsErrorText();
        return false;
    }
    return true;
}
