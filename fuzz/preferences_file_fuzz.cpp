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

PreferencesStore* load(PreferencesStore& store)
{
    PreferencesStore* opened = nullptr;
    store.open(nullptr, [&](PreferencesStore* s) { opened = s; });
    while (!opened)
        QCoreApplication::processEvents();
    return opened;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    silenceStandardOutput();
    app = new QCoreApplication(*argc, *argv);
    // In memory where the system offers it: files are written per input.
    folder = QFile::exists(QStringLiteral("/dev/shm")) ? new QTemporaryDir(QStringLiteral("/dev/shm/preferences-fuzz-XXXXXX"))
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
    load(store);
    const auto token = store.readText(QStringLiteral("auth_token"));
    const auto printer = store.readText(QStringLiteral("selected_printer_url"));

    bool written = false;
    store.writeText(QStringLiteral("user"), QStringLiteral("{\"id\":7}"), nullptr, [&](bool) { written = true; });
    while (!written)
        QCoreApplication::processEvents();

    PreferencesStore again(path);
    load(again);
    if (again.readText(QStringLiteral("auth_token")) != token
        || again.readText(QStringLiteral("selected_printer_url")) != printer
        || again.readText(QStringLiteral("user")) != QStringLiteral("{\"id\":7}"))
        __builtin_trap();
    return 0;
}
