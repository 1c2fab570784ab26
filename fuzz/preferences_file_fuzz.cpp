// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Any bytes as the preferences file: the store loads it, answers reads, and
// a write either replaces it with a file that loads back the same entries or
// leaves it alone.
#include "fuzz_input.h"
#include "platform/preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QCoreApplication* app = nullptr;
QTemporaryDir* folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    silenceStandardOutput();
    app = new QCoreApplication(*argc, *argv);
    // In memory where the system offers it: files are written per input.
    folder = QFile::exists(QStringLiteral("/dev/shm"))
        ? new QTemporaryDir(QStringLiteral("/dev/shm/preferences-fuzz-XXXXXX"))
        : new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = folder->filePath(QStringLiteral("preferences.json"));
    QDir(folder->path()).removeRecursively();
    QDir().mkpath(folder->path());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    PreferencesStore store(path);
    const auto token = store.readText(QStringLiteral("auth_token"));
    const auto printer = store.readText(QStringLiteral("selected_printer_url"));

    store.writeText(QStringLiteral("user"), QStringLiteral("{\"id\":7}"));
    store.flush();

    PreferencesStore again(path);
    if (again.readText(QStringLiteral("auth_token")) != token
        || again.readText(QStringLiteral("selected_printer_url")) != printer
        || again.readText(QStringLiteral("user")) != QStringLiteral("{\"id\":7}"))
        __builtin_trap();
    return 0;
}
