// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/cleartext_warnings.h"

#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

// Checks which settings produce a warning about unencrypted traffic, and which host names count as
// this machine. Each case builds its settings from a scheme, a host and an API address and
// compares the complete list of warnings, so an extra one fails as much as a missing one. The
// loopback rule is then tested by itself.
Settings settingsWith(const QString& scheme, const QString& host, const QString& api)
{
    return Settings({{QStringLiteral("NUXT_PUBLIC_PUSHER_SCHEME"), scheme},
                     {QStringLiteral("NUXT_PUBLIC_PUSHER_HOST"), host},
                     {QStringLiteral("API_BASE_URL"), api}});
}

// Only the exact lower-case "https" counts as TLS, so "HTTPS" is warned about. Plain "http" is
// accepted for a loopback host, but "wss" is not, even for 127.0.0.1.
TEST(CleartextWarnings, SaysWhatTravelsPlainAndWhy)
{
    // An API address that raises no warning, so those cases test the live connection alone.
    const QString https = QStringLiteral("https://api.brindlecot.com");
    // clang-format off
    const struct { const char* name; const char* scheme; const char* host; QString api; QStringList want; } cases[] = {
        {"TLS everywhere", "https", "ws.brindlecot.com", https, {}},
        {"a local stack", "http", "127.0.0.1", "http://localhost:8000", {}},
        {"loopback by name and IPv6", "http", "[::1]", "http://app.localhost", {}},
        {"scheme in capitals", "HTTPS", "ws.brindlecot.com", https,
         {"Not encrypted: NUXT_PUBLIC_PUSHER_SCHEME is \"HTTPS\"; write \"https\" for TLS"}},
        {"a WebSocket scheme, even to this machine", "wss", "127.0.0.1", https,
         {"Not encrypted: NUXT_PUBLIC_PUSHER_SCHEME is \"wss\"; write \"https\" for TLS"}},
        {"plain to another machine", "http", "10.0.0.5", https,
         {"Not encrypted: the live connection to 10.0.0.5 is plain (NUXT_PUBLIC_PUSHER_SCHEME is \"http\"); "
          "write \"https\" for TLS"}},
        {"a look-alike of loopback", "http", "127.0.0.1.example.org", https,
         {"Not encrypted: the live connection to 127.0.0.1.example.org is plain (NUXT_PUBLIC_PUSHER_SCHEME is "
          "\"http\"); write \"https\" for TLS"}},
        {"plain API to another machine", "https", "ws.brindlecot.com", "http://api.brindlecot.com",
         {"Not encrypted: API_BASE_URL is \"http://api.brindlecot.com\", so the sign-in travels in the clear; "
          "use an https:// address"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleartextWarnings(settingsWith(c.scheme, c.host, c.api)), c.want);
    }
}

TEST(CleartextWarnings, LoopbackIsOnlyThisMachine)
{
    // The whole 127.x.x.x range counts, as do a trailing dot, capitals and a bracketed IPv6
    // address.
    for (const char* host : {"localhost", "LOCALHOST.", "a.localhost", "127.0.0.1", "127.255.0.9", "::1", "[::1]"})
        EXPECT_TRUE(isLoopbackHost(QString::fromUtf8(host))) << host;
    // Near misses: an octet above 255, three octets instead of four, a loopback name used as a
    // prefix of another domain, and "mylocalhost", which lacks the dot before "localhost".
    for (const char* host : {"", "localhost.example.org", "128.0.0.1", "127.0.0", "127.0.0.256", "127.0.0.1.nip.io",
                             "::2", "0.0.0.0", "mylocalhost"})
        EXPECT_FALSE(isLoopbackHost(QString::fromUtf8(host))) << host;
}

} // namespace
