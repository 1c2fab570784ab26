// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Drives a connected client with arbitrary input: text and binary frames,
// authorisation answers, the passing of time and the server closing, in any
// order. Nothing may crash, leak or trip a sanitizer, and the client must
// keep its own invariants.
#include "channel_events.h"
#include "client_fixture.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The client writes a diagnostic line for much of what it drops.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClientFixture f;
    f.create();
    ChannelSubscription& sub = f.client->subscribePresence(QStringLiteral("user.7"));
    int callbacks = 0;
    onWhisper(sub, QStringLiteral("print-game"), [&](const Json&) { ++callbacks; });
    QObject::connect(&sub, &ChannelSubscription::subscriptionSucceeded, [&](const Json&) { ++callbacks; });
    f.openLast();
    f.establish(QStringLiteral("1.1"));

    // Records: one command byte, a two-byte length, then that many bytes.
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t command = data[at];
        const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) << 8 | data[at + 2]);
        const QByteArray chunk(reinterpret_cast<const char*>(data + at + 3), qsizetype(length));
        at += 3 + length;
        switch (command % 6) {
        case 0: f.conn().receive(QString::fromUtf8(chunk)); break;
        case 1: f.conn().receiveBinary(chunk); break;
        case 2:
            if (!f.http.requests.empty() && !f.http.requests.back().answered)
                f.http.answerLast(
                    ScriptedAuthHttp::json(chunk.isEmpty() ? 500 : 200, chunk,
                                           chunk.size() % 2 ? "application/json" : "text/plain; charset=latin1"));
            break;
        case 3: f.timers.advance(qint64(chunk.size()) * 1000); break;
        case 4: f.conn().serverClose(chunk.size(), QString::fromUtf8(chunk)); break;
        case 5:
            f.conn().accept();
            f.conn().receive(QStringLiteral(R"({"event":"pusher:connection_established","data":{"socket_id":"2.2"}})"));
            break;
        }
        f.step();
    }
    f.timers.advance(10 * 60 * 1000);
    if (f.client->reconnectCount() > f.client->options().maxReconnectAttempts)
        __builtin_trap();
    return 0;
}
