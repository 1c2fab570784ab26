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

// Sends `jobs` cards to `queue` (a queue name) on the scheduler at `server`
// ("host:port"); `between` runs after each answer, outside the timing.
// Empty when a job was refused.
template <typename Between>
std::vector<double> cupsFloorMs(const QString& server, const QString& queue, int jobs, Between between)
{
    const QByteArray pdf = ScorecardRenderer::render(Game::sample());
    const QByteArray host = server.section(QLatin1Char(':'), 0, 0).toUtf8();
    const int port = server.section(QLatin1Char(':'), 1).toInt();
    http_t* http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000,
                                nullptr);
    if (!http)
        return {};
    const std::string resource = "/printers/" + queue.toStdString();
    const std::string uri = "ipp://" + host.toStdString() + ":" + std::to_string(port) + resource;
    // The card as a file libcups streams from, written once, outside the timing.
    const int fd = ::memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, pdf.constData(), size_t(pdf.size())) != pdf.size()) {
        httpClose(http);
        return {};
    }
    std::vector<double> ms;
    for (int i = 0; i < jobs; ++i) {
        QElapsedTimer clock;
        clock.start();
        ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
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
        ::lseek(fd, 0, SEEK_SET);
        ipp_t* response = cupsDoIORequest(http, request, resource.c_str(), fd, -1);
        ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
        const int jobId = cupsLastError() <= IPP_STATUS_OK_CONFLICTING && id ? ippGetInteger(id, 0) : 0;
        ippDelete(response);
        if (jobId <= 0) {
            std::fprintf(stderr, "CUPS floor: %s\n", cupsLastErrorString());
            httpClose(http);
            ::close(fd);
            return {};
        }
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        between(i);
    }
    httpClose(http);
    ::close(fd);
    return ms;
}
