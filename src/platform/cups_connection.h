// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QByteArray>

#include <cups/cups.h>
#include <memory>
#include <string>

// Where the scheduler is, read once on the thread that built the service:
// libcups keeps its settings per thread, and workers must all reach the same one.
struct CupsConnection
{
    QByteArray host;
    int port = 631;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
};

using HttpPtr = std::unique_ptr<http_t, decltype(&httpClose)>;

// A connection of the calling thread's own (libcups connections are not
// shared between threads), or none with a text the user can act on.
HttpPtr connectToCups(const CupsConnection& c, std::string& error);

// The calling thread's own connection to `c`, kept from one call to the next
// (opened on first use, and again when the scheduler has closed it since),
// or none with the same text as connectToCups. A card then costs CUPS one
// request instead of a connection, a listing and a request.
http_t* keptConnection(const CupsConnection& c, std::string& error);
// Closes the calling thread's kept connection: after a failed exchange its
// state is unknown, and the next call opens a fresh one.
void dropKeptConnection();

// CUPS's own text for the last failure on this thread.
std::string cupsErrorText();
