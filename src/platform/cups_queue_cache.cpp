// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/cups_queue_cache.h"

#include "platform/cups_connection.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The first value as a string. ippGetString gives null for a value that is not text, and a
// std::string must not be built from null, so that case becomes an empty string.
std::string text(ipp_attribute_t* attr)
{
    const char* value = ippGetString(attr, 0, nullptr);
    return value ? value : "";
}

} // namespace

// Asks for all queues in one request and appends them to `queues`, so callers pass an empty
// vector. On false, `error` is set and nothing was appended.
bool fetchCupsQueues(http_t* http, std::vector<CupsQueue>& queues, std::string& error)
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
    // CUPS answers not-found when it has no queues at all. That is a valid empty list, not a
    // failure, and a caller may store it as such.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        return true;
    }
    // The successful IPP statuses run from 0 to ok-conflicting (2); anything above is a refusal or
    // an error.
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        error = cupsErrorText();
        ippDelete(response);
        return false;
    }

    ipp_attribute_t* attr = ippFirstAttribute(response);
    while (attr) {
        // Skips the operation attributes at the front and the nameless separator between two
        // printers. A reply of operation group, printer A, separator, printer B thus yields two
        // queues.
        while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
            attr = ippNextAttribute(response);
        if (!attr)
            break;
        CupsQueue q;
        // Stops at the first attribute outside the printer group, which ends this queue; the outer
        // loop carries on from there.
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

// Serves printers and jobs alike: the caller picks the operation and the matching attribute names.
// Empty when the request failed or the reply has no state; missing reasons only leave the list
// empty.
std::optional<std::pair<int, QStringList>> askCupsState(http_t* http, ipp_op_t op, const QByteArray& printerUrl,
                                                        int jobId, const char* stateName, const char* reasonsName,
                                                        bool* unknown)
{
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUrl.constData());
    // With a job id the request is about that job on the printer; with 0 it is about the printer
    // itself.
    if (jobId > 0)
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const char* const wanted[] = {stateName, reasonsName};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    std::optional<std::pair<int, QStringList>> found;
    // A state that is not an enum counts as missing.
    ipp_attribute_t* state = response ? ippFindAttribute(response, stateName, IPP_TAG_ENUM) : nullptr;
    if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING && state) {
        QStringList reasons;
        if (ipp_attribute_t* attr = ippFindAttribute(response, reasonsName, IPP_TAG_KEYWORD))
            for (int i = 0; i < ippGetCount(attr); ++i)
                reasons << QString::fromUtf8(ippGetString(attr, i, nullptr));
        found = std::make_pair(ippGetInteger(state, 0), reasons);
    }
    // Tells a printer or job the scheduler does not know from other failures, such as a lost
    // connection. cupsLastError holds the status of this thread's latest request, so it is read
    // before another is made.
    if (unknown)
        *unknown = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
    ippDelete(response);
    return found;
}

// Returns a copy, so the caller can keep using or changing it after the lock is gone; changes
// reach the list only through setState.
std::optional<CupsQueue> CupsQueueCache::find(const std::string& url) const
{
    const std::lock_guard lock(m_mutex);
    // The URL is the printer's identity: only an exact match counts (the
    // scheduler itself would also take a queue name in another case).
    const auto it = std::find_if(m_queues.begin(), m_queues.end(), [&](const CupsQueue& q) { return q.uri == url; });
    if (it == m_queues.end())
        return std::nullopt;
    return *it;
}

// Empty when no queue has that name, but also when the queue came without a URI.
std::string CupsQueueCache::urlOf(const std::string& name) const
{
    const std::lock_guard lock(m_mutex);
    for (const CupsQueue& q : m_queues)
        if (q.name == name)
            return q.uri;
    return {};
}

// Swaps the whole list under the lock, so a reader sees either the old one or the new one. Whether
// the list counts as current is left as it was.
void CupsQueueCache::replace(std::vector<CupsQueue> queues)
{
    const std::lock_guard lock(m_mutex);
    m_queues = std::move(queues);
}

// Does nothing when the URL is not in the list, as can happen when another thread replaced it
// since the caller's find.
void CupsQueueCache::setState(const std::string& url, int state, const QStringList& reasons)
{
    const std::lock_guard lock(m_mutex);
    for (CupsQueue& q : m_queues)
        if (q.uri == url) {
            q.state = state;
            q.reasons = reasons;
        }
}

void CupsQueueCache::setCurrent(bool current)
{
    const std::lock_guard lock(m_mutex);
    m_current = current;
}

// Holds only for the moment of the call: the lock is released before a following find, so the flag
// or the list may change in between.
bool CupsQueueCache::isCurrent() const
{
    const std::lock_guard lock(m_mutex);
    return m_current;
}
