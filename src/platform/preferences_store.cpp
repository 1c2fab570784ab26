#include "platform/preferences_store.h"

#include "core/diagnostics.h"
#include "core/log_categories.h"
#include "core/json_text.h"
#include "core/utf8_text.h"
#include "platform/preferences_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#pragma comment(lib, "version")
#pragma comment(lib, "shell32")
#pragma comment(lib, "ole32")
#endif

#include <filesystem>
#include <vector>

using json = Json;

const QString PreferencesStore::KeyPrefix = QStringLiteral("station.");

namespace {

constexpr QFile::Permissions OwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Creates the folder and any missing parents, each new one for its owner alone.
bool ensureFolder(const QString& folder, QString* error)
{
#ifdef Q_OS_WIN
    // The classic path limit: a longer folder is not created.
    if (!QFileInfo(folder).isDir() && folder.size() > WindowsMaxPath) {
        *error = QStringLiteral("The folder %1 is longer than %2 characters").arg(folder).arg(WindowsMaxPath);
        return false;
    }
#endif
    QStringList missing;
    QFileInfo probe(folder);
    while (!probe.exists()) {
        missing.prepend(probe.absoluteFilePath());
        const QString parent = probe.absolutePath();
        if (parent == probe.absoluteFilePath())
            break;
        probe = QFileInfo(parent);
    }
    for (const QString& dir : missing) {
        if (!QDir().mkdir(dir, OwnerOnlyFolder) && !QFileInfo(dir).isDir()) {
            *error = QStringLiteral("Cannot create folder %1").arg(dir);
            return false;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    return true;
}

void callLater(QObject* context, std::function<void()> fn)
{
    QTimer::singleShot(0, context, std::move(fn));
}

} // namespace

struct PreferencesStore::Impl {
    QString filePath;
    bool loaded = false;
    bool loading = false;
    // The whole file object, prefixed members and others alike; the entries
    // of the store are its prefixed members that hold strings.
    json file = json::object();
    // Set when the file could not be read, or was damaged and could not be
    // kept aside: writing would destroy it.
    QString blockedWrites;
    std::optional<QString> loadProblem;
    struct Waiter {
        QPointer<QObject> context;
        bool hadContext;
        OpenCallback callback;
    };
    std::vector<Waiter> waiting;

    void load();
    void keepDamagedFileAside(const QString& why);
    bool save(QString* error);
    bool persist();
};

PreferencesStore::PreferencesStore(QString filePath, QObject* parent) : QObject(parent), d(new Impl)
{
    d->filePath = std::move(filePath);
}

PreferencesStore::~PreferencesStore() { delete d; }

#ifdef Q_OS_WIN
namespace {

// A string value of the program's own version information, language 0409,
// code page 04e4 first and 04b0 second.
std::optional<QString> versionString(const wchar_t* name)
{
    wchar_t exe[MAX_PATH];
    const DWORD len = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    if (len == 0 || len >= MAX_PATH)
        return std::nullopt;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(exe, 0, size, data.data()))
        return std::nullopt;
    for (const wchar_t* codePage : {L"04e4", L"04b0"}) {
        const std::wstring query = std::wstring(L"\\StringFileInfo\\0409") + codePage + L"\\" + name;
        void* value = nullptr;
        UINT valueLen = 0;
        if (VerQueryValueW(data.data(), query.c_str(), &value, &valueLen) && value && valueLen > 0)
            return QString::fromWCharArray(static_cast<const wchar_t*>(value));
    }
    return std::nullopt;
}

std::optional<QString> roamingAppData()
{
    PWSTR path = nullptr;
    std::optional<QString> out;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        out = QString::fromWCharArray(path);
    CoTaskMemFree(path);
    return out;
}

} // namespace
#endif

QString PreferencesStore::defaultFilePath()
{
#ifdef Q_OS_WIN
    wchar_t exe[MAX_PATH];
    const DWORD len = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const auto folder = windowsPreferencesFolder({roamingAppData(), versionString(L"CompanyName"),
                                                  versionString(L"ProductName"),
                                                  len > 0 ? QString::fromWCharArray(exe, int(len)) : QString()});
    if (!folder)
        return {};
    return folder->path + QStringLiteral("\\preferences.json");
#else
    // The per-user data folder (XDG_DATA_HOME moves it), under the
    // organisation and application names that every way in sets
    // (`useStationNames`).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QStringLiteral("preferences.json"));
#endif
}

QString PreferencesStore::filePath() const { return d->filePath; }
bool PreferencesStore::isLoaded() const { return d->loaded; }
std::optional<QString> PreferencesStore::loadProblem() const { return d->loadProblem; }

void PreferencesStore::open(QObject* context, OpenCallback callback)
{
    if (d->loaded) {
        QPointer<QObject> guard(context);
        callLater(context ? context : this, [this, guard, context, callback = std::move(callback)] {
            if (context && !guard)
                return;
            if (callback)
                callback(this);
        });
        return;
    }
    d->waiting.push_back({QPointer<QObject>(context), context != nullptr, std::move(callback)});
    if (d->loading)
        return;
    d->loading = true;
    callLater(this, [this] {
        d->load();
        d->loading = false;
        d->loaded = true;
        auto waiting = std::move(d->waiting);
        d->waiting.clear();
        for (auto& w : waiting) {
            if (w.hadContext && !w.context)
                continue;
            if (w.callback)
                w.callback(this);
        }
    });
}

void PreferencesStore::Impl::load()
{
    file = json::object();
    if (filePath.isEmpty())
        return;
    QString error;
    ensureFolder(QFileInfo(filePath).absolutePath(), &error);
    QFile f(filePath);
    if (!f.exists())
        return;
    // An unreadable file is not an absent one: it may well hold a good
    // sign-in (wrong owner, permissions, a disk error). It stays as it is
    // and the store keeps its hands off it for the rest of the run.
    const bool opened = f.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? f.readAll() : QByteArray();
    if (!opened || f.error() != QFileDevice::NoError) {
        const QString reason = f.errorString();
        blockedWrites = QStringLiteral("the file %1 could not be read and is left as it is").arg(filePath);
        loadProblem = QStringLiteral("the preferences file cannot be read (%1)").arg(reason);
        Diagnostics::line(lcPreferences(), QStringLiteral("Preferences file cannot be read (%1); it will not be overwritten: %2")
                              .arg(reason, filePath));
        return;
    }
    f.close();
    if (bytes.isEmpty())
        return;
    QString why;
    if (!decodeUtf8(bytes, &why)) {
        keepDamagedFileAside(why);
        return;
    }
    std::optional<Json> parsed = parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), &why);
    if (!parsed) {
        keepDamagedFileAside(why);
        return;
    }
    if (parsed->is_object())
        file = std::move(*parsed);
}

void PreferencesStore::Impl::keepDamagedFileAside(const QString& why)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = filePath + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = filePath + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    loadProblem = QStringLiteral("the preferences file was damaged (%1)").arg(why);
    if (QFile::rename(filePath, aside)) {
        Diagnostics::line(lcPreferences(), QStringLiteral("Preferences file was damaged (%1); kept it as %2 and started empty.").arg(why, aside));
        return;
    }
    blockedWrites = QStringLiteral("the damaged file %1 could not be kept aside").arg(filePath);
    Diagnostics::line(lcPreferences(), QStringLiteral("Preferences file was damaged (%1) and could not be kept aside; it will not be overwritten: %2")
                          .arg(why, filePath));
}

bool PreferencesStore::Impl::save(QString* error)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!blockedWrites.isEmpty()) {
        *error = blockedWrites;
        return false;
    }
    if (!ensureFolder(folder, error))
        return false;
    const std::string text = compactJsonUtf8(file);

    // Write a private temporary file beside the real one, then put it in
    // place in one step, so a crash never leaves a half-written file.
    QTemporaryFile temp(QDir(folder).filePath(QFileInfo(filePath).fileName() + QStringLiteral(".XXXXXX")));
    if (!temp.open()) {
        *error = temp.errorString();
        return false;
    }
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (temp.write(text.data(), qint64(text.size())) != qint64(text.size()) || !temp.flush()) {
        *error = temp.errorString();
        return false;
    }
    temp.close();
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdString()),
                            std::filesystem::path(filePath.toStdString()), ec);
    if (ec) {
        *error = QString::fromStdString(ec.message());
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

// Rewrites the file from memory, saying on the diagnostic output why not.
bool PreferencesStore::Impl::persist()
{
    if (filePath.isEmpty()) {
        Diagnostics::line(lcPreferences(), QStringLiteral("Unable to determine where to write preferences."));
        return false;
    }
    QString error;
    if (save(&error))
        return true;
    Diagnostics::line(lcPreferences(), QStringLiteral("Error saving preferences to disk: ") + error);
    return false;
}

std::optional<QString> PreferencesStore::readText(const QString& key) const
{
    const auto it = d->file.find((KeyPrefix + key).toStdString());
    if (it == d->file.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

namespace {

void complete(PreferencesStore* store, QObject* context, PreferencesStore::DoneCallback done, bool ok)
{
    if (!done)
        return;
    QPointer<QObject> guard(context);
    callLater(context ? context : store, [guard, context, done = std::move(done), ok] {
        if (context && !guard)
            return;
        done(ok);
    });
}

} // namespace

void PreferencesStore::writeText(const QString& key, const QString& value, QObject* context, DoneCallback done)
{
    d->file[(KeyPrefix + key).toStdString()] = value.toStdString();
    complete(this, context, std::move(done), d->persist());
}

void PreferencesStore::erase(const QString& key, QObject* context, DoneCallback done)
{
    d->file.erase((KeyPrefix + key).toStdString());
    complete(this, context, std::move(done), d->persist());
}
