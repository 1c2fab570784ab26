// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QHash>
#include <QByteArray>
#include <QStringList>

#include <cups/cups.h>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

// What the station needs of one queue, as the scheduler reports it.
struct CupsQueue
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

// Lists every queue with the attributes the station reads (one
// CUPS-Get-Printers). False with CUPS's own error text when the scheduler
// refuses; no queues is no error. Blocks: call it on a worker.
bool fetchCupsQueues(http_t* http, std::vector<CupsQueue>& queues, std::string& error);

// One printer's or job's state and reasons (Get-Printer-Attributes with
// "printer-state" / "printer-state-reasons", Get-Job-Attributes with the job
// ones), or nothing when the scheduler would not say; `unknown` tells a
// scheduler that has no such job or printer from one that could not be
// asked. Blocks: call it on a worker.
std::optional<std::pair<int, QStringList>> askCupsState(http_t* http, ipp_op_t op, const QByteArray& printerUrl,
                                                        int jobId, const char* stateName, const char* reasonsName,
                                                        bool* unknown = nullptr);

// The queues as last listed, shared by the print workers and the follower.
// A card looks its queue up here instead of listing every queue again; the
// list is only as good as what keeps it current: while the scheduler tells of
// printer changes (`setCurrent(true)`) a card trusts the states kept here,
// otherwise each card lists the queues afresh, as the states could be stale.
class CupsQueueCache
{
public:
    std::optional<CupsQueue> find(const std::string& url) const;
    // The URL of the queue named `name`, or empty.
    std::string urlOf(const std::string& name) const;
    void replace(std::vector<CupsQueue> queues);
    // A printer's state as the follower last read it.
    void setState(const std::string& url, int state, const QStringList& reasons);
    void setCurrent(bool current);
    bool isCurrent() const;

private:
    mutable std::mutex m_mutex;
    std::vector<CupsQueue> m_queues;
    bool m_current = false;
};
