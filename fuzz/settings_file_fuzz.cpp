// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The settings file as the station reads it at start-up: arbitrary bytes in
// the file, through the UTF-8 check, the line parser and the six readers.
#include "core/settings.h"
#include "fuzz_input.h"

#include <QFile>
#include <QString>

#include <unistd.h>

namespace {
QString settingsPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceStandardOutput();
    // In memory where the system offers it: a file is written per input.
    const QString folder =
        QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm") : QStringLiteral("/tmp");
    settingsPath = QStringLiteral("%1/settings-fuzz-%2.env").arg(folder).arg(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(settingsPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    int warnings = 0;
    const Settings settings = Settings::load(settingsPath, [&](const QString&) { ++warnings; });
    // Every reader answers, whatever the file held.
    (void)settings.apiBaseUrl();
    (void)settings.pusherAppKey();
    (void)settings.pusherHost();
    (void)settings.pusherScheme();
    (void)settings.pusherCluster();
    (void)settings.useTls();
    const int port = settings.pusherPort();
    if (warnings > 1 || (warnings == 1 && !settings.pairs().empty()))
        __builtin_trap();
    // Keys are never empty and never hold "=".
    for (const auto& [key, value] : settings.pairs()) {
        if (key.isEmpty() || key.contains(QLatin1Char('=')))
            __builtin_trap();
    }
    (void)port;
    return 0;
}
