// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/timers.h"
#include "realtime/channel_auth_http.h"

#include <vector>

// The authorisation endpoint played by the test: requests are kept, and the
// test answers each one, delivered from a posted step.
class ScriptedAuthHttp final : public ChannelAuthHttp
{
public:
    // Only a reference is kept, so `timers` must outlive this object.
    explicit ScriptedAuthHttp(Timers& timers)
        : m_timers(timers)
    { }

    struct Pending
    {
        Request request;
        std::function<void(const ChannelAuthHttpResponse&)> done;
        bool answered = false;
    };

    // Nothing is answered from inside post(): `done` is stored and runs only after the test calls
    // answer(). Requests are never removed, so an index keeps naming the same request.
    void post(const Request& request, std::function<void(const ChannelAuthHttpResponse&)> done) override
    {
        requests.push_back(Pending{request, std::move(done), false});
    }

    void answer(size_t index, ChannelAuthHttpResponse response)
    {
        Pending& p = requests.at(index);
        p.answered = true;
        // The step owns copies of the callback and the response. It must not refer to `p`, because
        // a request posted before or during the callback can reallocate the vector.
        m_timers.post([done = p.done, response] { done(response); });
    }
    // Needs at least one request: on an empty list the index wraps round to the largest size_t and
    // at() throws.
    void answerLast(ChannelAuthHttpResponse response) { answer(requests.size() - 1, std::move(response)); }

    // Counts as completed whatever the status, so json(403, body) is a refusal that the server did
    // deliver, unlike unreachable(), which sets only the error text.
    static ChannelAuthHttpResponse json(int status, const QByteArray& body,
                                        const QByteArray& contentType = "application/json")
    {
        ChannelAuthHttpResponse r;
        r.completed = true;
        r.status = status;
        r.contentType = contentType;
        r.body = body;
        return r;
    }
    static ChannelAuthHttpResponse unreachable()
    {
        ChannelAuthHttpResponse r;
        r.error = QStringLiteral("Connection refused");
        return r;
    }

    std::vector<Pending> requests;

private:
    Timers& m_timers;
};
