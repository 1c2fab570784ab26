// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

// What CUPS allows at best, beside the station's own figure in the same run:
// one Print-Job of the same card, with the same attributes, over one
// connection kept open to the same scheduler, timed from the request until
// the job id is back. Nothing of the station is in it.

#include "sample_spread.h"
#include "scorecard/game.h"
#include "scorecard/scorecard_renderer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>
#include <cups/cups.h>
#include <string>
#include <vector>

// One connection kept open to the scheduler at `server` ("host:port") and
// the card written once, outside the timing; each printOnce() is one job.
class CupsFloor {
public:
    CupsFloor(const QString& server, const QString& queue)
        : m_pdf(ScorecardRenderer::render(Game::sample()))
    {
        const QByteArray host = server.section(QLatin1Char(':'), 0, 0).toUtf8();
        const int port = server.section(QLatin1Char(':'), 1).toInt();
        m_resource = "/printers/" + queue.toStdString();
        m_uri = "ipp://" + host.toStdString() + ":" + std::to_string(port) + m_resource;
        m_http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000,
                              nullptr);
        m_fd = ::memfd_create("floor", MFD_CLOEXEC);
        if (m_fd >= 0 && ::write(m_fd, m_pdf.constData(), size_t(m_pdf.size())) != m_pdf.size()) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CupsFloor()
    {
        if (m_http)
            httpClose(m_http);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CupsFloor(const CupsFloor&) = delete;
    CupsFloor& operator=(const CupsFloor&) = delete;

    // Milliseconds from the request until the job id is back; negative when
    // the job was refused. With `thenPrinterState` the time runs on through
    // one Get-Printer-Attributes of the queue's state, as the station asks
    // after a card sent on its kept queue list.
    double printOnce(bool thenPrinterState = false)
    {
        if (!m_http || m_fd < 0)
            return -1;
        QElapsedTimer clock;
        clock.start();
        ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, m_uri.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "floor");
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
        // The same paper and margins the station asks for.
        ipp_t* size = ippNew();
        ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension",
                      int(ScorecardRenderer::PageWidth * 2540.0 / 72.0 + 0.5));
        ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension",
                      int(ScorecardRenderer::PageHeight * 2540.0 / 72.0 + 0.5));
        ipp_t* media = ippNew();
        ippAddCollection(media, IPP_TAG_ZERO, "media-size", size);
        for (const char* margin : {"media-left-margin", "media-right-margin", "media-top-margin", "media-bottom-margin"})
            ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, margin, 0);
        ippAddCollection(request, IPP_TAG_JOB, "media-col", media);
        ippDelete(size);
        ippDelete(media);
        ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "print-scaling", nullptr, "none");
        ::lseek(m_fd, 0, SEEK_SET);
        ipp_t* response = cupsDoIORequest(m_http, request, m_resource.c_str(), m_fd, -1);
        ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
        const int jobId = cupsLastError() <= IPP_STATUS_OK_CONFLICTING && id ? ippGetInteger(id, 0) : 0;
        ippDelete(response);
        if (jobId <= 0) {
            std::fprintf(stderr, "CUPS floor: %s\n", cupsLastErrorString());
            return -1;
        }
        if (thenPrinterState) {
            static const char* const wanted[] = {"printer-state", "printer-state-reasons"};
            ipp_t* ask = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
            ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, m_uri.c_str());
            ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
            ippDelete(cupsDoRequest(m_http, ask, "/"));
            if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
                return -1;
        }
        return double(clock.nsecsElapsed()) / 1e6;
    }

private:
    QByteArray m_pdf;
    std::string m_resource;
    std::string m_uri;
    http_t* m_http = nullptr;
    int m_fd = -1;
};

// Sends `jobs` cards to `queue` (a queue name) on the scheduler at `server`;
// `between` runs after each answer, outside the timing. Empty when a job was
// refused.
template <typename Between>
std::vector<double> cupsFloorMs(const QString& server, const QString& queue, int jobs, Between between)
{
    CupsFloor floor(server, queue);
    std::vector<double> ms;
    for (int i = 0; i < jobs; ++i) {
        const double t = floor.printOnce();
        if (t < 0)
            return {};
        ms.push_back(t);
        between(i);
    }
    return ms;
}
