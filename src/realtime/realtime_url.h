// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "realtime/realtime_options.h"

#include <QByteArray>
#include <QString>

struct RealtimeUrl
{
    QString url;
    // The host setting could not be read as a URI; every part of the URL then
    // comes from its default.
    bool hostUnreadable = false;
};

// scheme://host:port/app/<key>?client=..&protocol=7&version=0.0.2&flash=false[&the host's own]
RealtimeUrl buildRealtimeUrl(const RealtimeOptions& options);

// Percent-encodes all but the unreserved characters of RFC 3986, a space as
// "+": a URI query component, and the form encoding of the authorisation body.
QByteArray encodeQueryComponent(const QString& text);
