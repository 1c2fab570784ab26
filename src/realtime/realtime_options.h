// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/retry_schedule.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

using TextPairs = std::vector<std::pair<QString, QString>>;

// Fixed when the client is created. The connection set-up supplies the
// server, key and authorisation fields; the rest are the program's constants.
struct RealtimeOptions
{
    QString appKey;
    // May also carry a scheme, a port and query parameters.
    QString host;
    int wsPort = 6001;
    int wssPort = 6001;
    bool useTls = false;
    QString cluster;

    qint64 activityTimeoutMs = 120000;
    qint64 pongTimeoutMs = 30000;
    TextPairs queryParameters = defaultQueryParameters();

    QString authEndpoint;
    TextPairs authHeaders;

    int maxReconnectAttempts = 6;
    qint64 reconnectGapMs = 2000;

    // The opening limit of each socket (RealtimeSocket::DefaultOpeningLimitMs).
    qint64 openingLimitMs = 10000;
    // How long a socket's own recovery waits for an unreachable server
    // before the layers above take over (RealtimeSocket::RecoveryGiveUpMs).
    // Tests that sit out an outage shorten it.
    qint64 recoveryGiveUpMs = 60000;

    // A channel that could not be joined is tried again while the socket
    // stays open: first after this, doubling up to the cap.
    qint64 channelRetryFirstMs = 1000;
    qint64 channelRetryCapMs = 30000;
    // Spreads the channel retries and the tries that never open
    // (RetrySchedule's spread), so that stations turned away together by a
    // restarting API do not all come back in the same instant. Tests fix it.
    RetrySchedule::Jitter jitter = defaultJitter();

    static TextPairs defaultQueryParameters();
    static RetrySchedule::Jitter defaultJitter();
};

// Domain of the hosted Pusher Channels service: an empty host setting
// connects to "ws-" + cluster + this.
inline constexpr char HostedServiceDomain[] = ".pusher.com";
inline constexpr char RealtimeClientName[] = "brindlecot-station";
