// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "realtime/realtime_options.h"

// Supplies starting values for two option fields; both functions are static because the default
// member initialisers call them while a RealtimeOptions is still being built.
TextPairs RealtimeOptions::defaultQueryParameters()
{
    return {
        {QStringLiteral("client"), QString::fromLatin1(RealtimeClientName)},
        {QStringLiteral("protocol"), QStringLiteral("7")},
        {QStringLiteral("version"), QStringLiteral("0.0.2")},
        {QStringLiteral("flash"), QStringLiteral("false")},
    };
}

RetrySchedule::Jitter RealtimeOptions::defaultJitter()
{
    return RetrySchedule::randomJitter();
}
