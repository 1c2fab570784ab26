// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "realtime/channel_auth.h"

#include <QUrl>

#include <functional>
#include <utility>
#include <vector>

// The HTTP seam of the channel authorisation: one form POST.
class ChannelAuthHttp
{
public:
    struct Request
    {
        QUrl url;
        // Sent in this order; the content type is among them, last.
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    virtual ~ChannelAuthHttp() = default;
    // `done` runs once, in a later step of the event loop, never after this
    // object is gone.
    virtual void post(const Request& request, std::function<void(const ChannelAuthHttpResponse&)> done) = 0;
};
