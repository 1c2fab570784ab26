// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/cups_connection.h"

#include <cstring>
#include <poll.h>

namespace {

// The station has no password to give, and nobody at a terminal to ask:
// libcups's own fallback would wait for typing on the worker for ever.
const char* noPassword(const char*, http_t*, const char*, const char*, void*)
{
    return nullptr;
}

} // namespace

HttpPtr connectToCups(const CupsConnection& c, std::string& error)
{
    // libcups keeps the callback per thread, and any worker may get here.
    cupsSetPasswordCB2(noPassword, nullptr);
    // Created unconnected (timeout 0), then connected with its own time limit.
    HttpPtr http(httpConnect2(c.host.constData(), c.port, nullptr, AF_UNSPEC, c.encryption, 1, 0, nullptr), &httpClose);
    if (http && httpReconnect2(http.get(), 30000, nullptr) == 0) {
        // A scheduler that stops answering ends the call instead of holding a
        // worker (and the busy mark) for ever.
        httpSetTimeout(http.get(), 60.0, nullptr, nullptr);
        return http;
    }
    // libcups reports every failed connect alike ("Host is down"), so the
    // text says what the user can act on.
    error = "The print service at " + c.host.toStdString()
        + (c.host.startsWith('/') ? std::string() : ":" + std::to_string(c.port))
        + " is not running or cannot be reached";
    return HttpPtr(nullptr, &httpClose);
}

namespace {

struct Kept
{
    QByteArray host;
    int port = 0;
    HttpPtr http{nullptr, &httpClose};
};

Kept& kept()
{
    // Closed with its thread: a pool thread that expires takes its connection along.
    thread_local Kept k;
    return k;
}

// An idle connection has nothing to read; one that is readable was closed
// by the scheduler (or holds a stray answer), and a request on it would fail
// half-way, after the job may have been taken.
bool stillOpen(http_t* http)
{
    pollfd p{httpGetFd(http), POLLIN, 0};
    return p.fd >= 0 && ::poll(&p, 1, 0) == 0;
}

} // namespace

http_t* keptConnection(const CupsConnection& c, std::string& error)
{
    Kept& k = kept();
    if (k.http && (k.host != c.host || k.port != c.port || !stillOpen(k.http.get())))
        k.http.reset();
    if (!k.http) {
        k.http = connectToCups(c, error);
        k.host = c.host;
        k.port = c.port;
    }
    return k.http.get();
}

void dropKeptConnection()
{
    kept().http.reset();
}

// A connection that ends without an answer leaves the text of errno 0
// ("Success"), which would read as nonsense after "Error printing: ".
std::string cupsErrorText()
{
    const char* text = cupsLastErrorString();
    if (!text || !*text || !std::strcmp(text, std::strerror(0)))
        return "The print service closed the connection without answering";
    return text;
}
