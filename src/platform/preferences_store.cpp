// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/preferences_store.h"

#include "core/json_text.h"
#include "core/log_categories.h"
#include "core/private_files.h"
#include "core/utf8_text.h"
#include "platform/preferences_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#ifdef Q_OS_WIN
#include <knownfolders.h>
#include <shlobj.h>
#include <windows.h>
#pragma comment(lib, "version")
#pragma comment(lib, "shell32")
#pragma comment(lib, "ole32")
#endif

#include <utility>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif
#include <vector>

using json = Json;

const QString PreferencesStore::KeyPrefix = QStringLiteral("station.");

namespace {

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
    return makePrivateFolder(folder, error);
}

} // namespace

struct PreferencesStore::Impl
{
    // Fixed once loaded: the writer reads them too.
    QString filePath;
    // Set when the file could not be read, or was damaged and could not be
    // kept aside: writing would destroy it.
    QString blockedWrites;
    std::optional<QString> loadProblem;

    // The whole file object, prefixed members and others alike; the entries
    // of the store are its prefixed members that hold strings. Only the
    // store's own thread touches it.
    json file = json::object();

    // One thread, so rewrites reach the disk in the order they were asked.
    QThreadPool writer;
    QMutex failuresLock;
    std::vector<std::pair<QString, QString>> failures; // key, reason

    // Keys with rewrites queued that have not reached the file yet: what the
    // file says of them is older than memory. Event loop only.
    QHash<QString, int> writing;
    // Keys whose last rewrite failed: memory holds the newer value, and the
    // file must not take it back.
    QSet<QString> unsaved;
    QFileSystemWatcher* watcher = nullptr;
    bool reloadQueued = false;

    void load();
    void keepDamagedFileAside(const QString& why);
    bool save(const std::string& text, QString* error) const;
    // The file's object as it is on disk now; none when it is missing, cannot
    // be read or holds no JSON object.
    std::optional<json> readCurrent() const;
    // Puts one member's change into the file as it is now (the memory's copy,
    // `fallback`, when the file cannot be read), under the lock file that
    // every store of this file takes.
    bool merge(const std::string& member, const std::optional<json>& value, const json& fallback, QString* error) const;
    // Applies `update` to the member's value in the file as it is now, all
    // under the lock; the member's new value lands in `result`.
    bool mergeUpdate(const std::string& member, const Update& update, const json& fallback, std::optional<json>* result,
                     bool* refused, QString* error) const;
};

PreferencesStore::PreferencesStore(QString filePath, QObject* parent)
    : QObject(parent)
    , d(new Impl)
{
    d->filePath = std::move(filePath);
    d->writer.setMaxThreadCount(1);
    d->load();
    watchFile();
}

PreferencesStore::~PreferencesStore()
{
    // A write asked for before the end still reaches the file.
    d->writer.waitForDone();
    delete d;
}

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
    const auto folder =
        windowsPreferencesFolder({roamingAppData(), versionString(L"CompanyName"), versionString(L"ProductName"),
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

QString PreferencesStore::filePath() const
{
    return d->filePath;
}
std::optional<QString> PreferencesStore::loadProblem() const
{
    return d->loadProblem;
}

void PreferencesStore::Impl::load()
{
    file = json::object();
    if (filePath.isEmpty())
        return;
    QString error;
    const QString folder = QFileInfo(filePath).absolutePath();
    // A folder that cannot be made fails the writes, each saying why.
    if (!ensureFolder(folder, &error) && folderFacts(folder).exists) {
        // Not the user's own folder: what is in it may be someone else's
        // words, and what goes into it someone else's to read.
        blockedWrites = error;
        loadProblem = QStringLiteral("the preferences folder cannot be used (%1)").arg(error);
        qCWarning(lcPreferences).noquote() << QStringLiteral("Preferences folder refused: %1").arg(error);
        return;
    }
#ifndef Q_OS_WIN
    // A link the user made (to share one file between data folders) is
    // theirs to make; one of another user's is not followed.
    if (const FolderFacts link = folderFacts(filePath); link.isLink && link.ownerId != ::geteuid()) {
        blockedWrites = QStringLiteral("%1 is a link of another user's").arg(filePath);
        loadProblem = QStringLiteral("the preferences file is a link of another user's (%1)").arg(filePath);
        qCWarning(lcPreferences).noquote()
            << QStringLiteral("Preferences file refused: %1 is a link of another user's (uid %2)")
                   .arg(filePath)
                   .arg(link.ownerId);
        return;
    }
#endif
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
        qCWarning(lcPreferences).noquote()
            << QStringLiteral("Preferences file cannot be read (%1); it will not be overwritten: %2")
                   .arg(reason, filePath);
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
        qCWarning(lcPreferences).noquote()
            << QStringLiteral("Preferences file was damaged (%1); kept it as %2 and started empty.").arg(why, aside);
        return;
    }
    blockedWrites = QStringLiteral("the damaged file %1 could not be kept aside").arg(filePath);
    qCWarning(lcPreferences).noquote()
        << QStringLiteral(
               "Preferences file was damaged (%1) and could not be kept aside; it will not be overwritten: %2")
               .arg(why, filePath);
}

bool PreferencesStore::Impl::save(const std::string& text, QString* error) const
{
    if (filePath.isEmpty()) {
        *error = QStringLiteral("Unable to determine where to write preferences.");
        return false;
    }
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!blockedWrites.isEmpty()) {
        *error = blockedWrites;
        return false;
    }
    if (!ensureFolder(folder, error))
        return false;

    // QSaveFile writes a temporary file beside the real one, syncs it to the
    // disk on commit and only then renames it over the old one, so neither a
    // crash nor a power cut ever leaves a half-written or empty file (which
    // would sign the station out).
    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    // Before a byte of the token is in it; the temporary copy otherwise
    // takes the old file's mode.
    if (!out.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        *error = out.errorString();
        out.cancelWriting();
        return false;
    }
    if (out.write(text.data(), qint64(text.size())) != qint64(text.size()) || !out.commit()) {
        *error = out.errorString();
        out.cancelWriting();
        return false;
    }
    return true;
}

std::optional<json> PreferencesStore::Impl::readCurrent() const
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || !decodeUtf8(bytes))
        return std::nullopt;
    std::optional<json> parsed = parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

bool PreferencesStore::Impl::merge(const std::string& member, const std::optional<json>& value, const json& fallback,
                                   QString* error) const
{
    if (filePath.isEmpty() || !blockedWrites.isEmpty())
        return save({}, error); // says why it cannot
    if (!ensureFolder(QFileInfo(filePath).absolutePath(), error))
        return false;
    // Two processes rewriting at once would each put down the file as it
    // was before the other's change; the lock makes read-change-write one
    // step. A lock held too long (a hung writer) is passed over: a change
    // lost to a race is better than a change never made. The lock sits
    // beside the file itself, so a link to the file locks the same one.
    const QString real = QFileInfo(filePath).canonicalFilePath();
    QLockFile lock((real.isEmpty() ? filePath : real) + QStringLiteral(".lock"));
    lock.setStaleLockTime(10 * 1000);
    if (!lock.tryLock(5 * 1000) && lock.error() == QLockFile::LockFailedError)
        qCWarning(lcPreferences).noquote()
            << QStringLiteral("The preferences lock %1 was busy; writing without it").arg(lock.fileName());
    json current = readCurrent().value_or(fallback);
    if (value)
        current[member] = *value;
    else
        current.erase(member);
    return save(compactJsonUtf8(current), error);
}

bool PreferencesStore::Impl::mergeUpdate(const std::string& member, const Update& update, const json& fallback,
                                         std::optional<json>* result, bool* refused, QString* error) const
{
    if (filePath.isEmpty() || !blockedWrites.isEmpty())
        return save({}, error);
    if (!ensureFolder(QFileInfo(filePath).absolutePath(), error))
        return false;
    const QString real = QFileInfo(filePath).canonicalFilePath();
    QLockFile lock((real.isEmpty() ? filePath : real) + QStringLiteral(".lock"));
    lock.setStaleLockTime(10 * 1000);
    // Unlike a plain rewrite, an update made without the lock could undo
    // another's: it is not made, and the caller hears why.
    if (!lock.tryLock(10 * 1000)) {
        *error = lock.error() == QLockFile::LockFailedError
            ? QStringLiteral("another program held the preferences lock %1 too long").arg(lock.fileName())
            : QStringLiteral("cannot take the preferences lock %1").arg(lock.fileName());
        return false;
    }
    json current = readCurrent().value_or(fallback);
    std::optional<QString> before;
    if (const auto it = current.find(member); it != current.end() && it->is_string())
        before = QString::fromStdString(it->get<std::string>());
    const Change change = update(before);
    if (!change.refused.isEmpty()) {
        *error = change.refused;
        *refused = true;
        return false;
    }
    if (change.value)
        current[member] = change.value->toStdString();
    else
        current.erase(member);
    if (!save(compactJsonUtf8(current), error))
        return false;
    if (change.value)
        *result = json(change.value->toStdString());
    else
        result->reset();
    return true;
}

std::optional<QString> PreferencesStore::readText(const QString& key) const
{
    const auto it = d->file.find((KeyPrefix + key).toStdString());
    if (it == d->file.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void PreferencesStore::writeText(const QString& key, const QString& value)
{
    d->file[(KeyPrefix + key).toStdString()] = value.toStdString();
    save(key);
}

void PreferencesStore::erase(const QString& key)
{
    d->file.erase((KeyPrefix + key).toStdString());
    save(key);
}

// Hands the writer this one member's change, with the memory's whole object
// for a file that cannot be read back; rewrites land in the order asked.
void PreferencesStore::save(const QString& key)
{
    const std::string member = (KeyPrefix + key).toStdString();
    const auto it = d->file.find(member);
    std::optional<json> value;
    if (it != d->file.end())
        value = *it;
    ++d->writing[key];
    d->writer.start([this, key, member, value, fallback = d->file] {
        QString error;
        const bool saved = d->merge(member, value, fallback, &error);
        QMetaObject::invokeMethod(
            this, [this, key, saved] { writeLanded(key, saved); }, Qt::QueuedConnection);
        if (saved)
            return;
        qCWarning(lcPreferences).noquote()
            << (d->filePath.isEmpty() ? error : QStringLiteral("Error saving preferences to disk: ") + error);
        {
            QMutexLocker lock(&d->failuresLock);
            d->failures.emplace_back(key, error);
        }
        QMetaObject::invokeMethod(this, &PreferencesStore::reportFailures, Qt::QueuedConnection);
    });
}

void PreferencesStore::update(const QString& key, Update update)
{
    const std::string member = (KeyPrefix + key).toStdString();
    // Taken before memory changes: a file that cannot be read falls back on
    // what memory held before, and the update is applied to that once.
    json fallback = d->file;
    const Change now = update(readText(key));
    if (now.refused.isEmpty()) {
        if (now.value)
            d->file[member] = now.value->toStdString();
        else
            d->file.erase(member);
    }
    ++d->writing[key];
    d->writer.start([this, key, member, update = std::move(update), fallback = std::move(fallback)] {
        QString error;
        std::optional<json> result;
        bool refused = false;
        const bool saved = d->mergeUpdate(member, update, fallback, &result, &refused, &error);
        QMetaObject::invokeMethod(
            this,
            [this, key, member, saved, refused, result] {
                // The file's outcome becomes memory's, unless a later change
                // of the key is still on its way (made on top of this one).
                if (saved && d->writing.value(key) == 1) {
                    const auto it = d->file.find(member);
                    const bool differs = (it == d->file.end()) != !result || (result && *it != *result);
                    if (result)
                        d->file[member] = *result;
                    else
                        d->file.erase(member);
                    if (differs)
                        Q_EMIT changed(key);
                }
                // A refused change left the file as it was, and the file is
                // right: memory takes its value back as for anyone's change.
                writeLanded(key, saved || refused);
            },
            Qt::QueuedConnection);
        if (saved)
            return;
        // A refusal is the caller's to say, in its own words.
        if (!refused)
            qCWarning(lcPreferences).noquote()
                << (d->filePath.isEmpty() ? error : QStringLiteral("The preferences were not changed: ") + error);
        {
            QMutexLocker lock(&d->failuresLock);
            d->failures.emplace_back(key, error);
        }
        QMetaObject::invokeMethod(this, &PreferencesStore::reportFailures, Qt::QueuedConnection);
    });
}

void PreferencesStore::writeLanded(const QString& key, bool saved)
{
    // Rewrites land in the order asked: the latest says where the key stands.
    if (saved)
        d->unsaved.remove(key);
    else
        d->unsaved.insert(key);
    if (--d->writing[key] > 0)
        return;
    d->writing.remove(key);
    // Another process may have changed the key while this store's own
    // write was on its way; its notice was passed over then.
    reloadChangedFile();
}

void PreferencesStore::watchFile()
{
    // Watching needs an event loop's thread; a store made before the
    // application (or outside it) only reads and writes.
    if (d->filePath.isEmpty() || !QCoreApplication::instance())
        return;
    d->watcher = new QFileSystemWatcher(this);
    // A rewrite renames a new file over the old one, which a watch on the
    // file alone loses; the folder hears of it.
    if (const QString folder = QFileInfo(d->filePath).absolutePath(); QFileInfo(folder).isDir())
        d->watcher->addPath(folder);
    if (QFileInfo::exists(d->filePath))
        d->watcher->addPath(d->filePath);
    const auto queueReload = [this] {
        if (d->reloadQueued)
            return;
        d->reloadQueued = true;
        QTimer::singleShot(0, this, [this] {
            d->reloadQueued = false;
            reloadChangedFile();
        });
    };
    connect(d->watcher, &QFileSystemWatcher::fileChanged, this, queueReload);
    connect(d->watcher, &QFileSystemWatcher::directoryChanged, this, queueReload);
}

void PreferencesStore::reloadChangedFile()
{
    if (d->watcher && QFileInfo::exists(d->filePath) && !d->watcher->files().contains(d->filePath))
        d->watcher->addPath(d->filePath);
    // A file this store may not overwrite is not taken in either; one that
    // went or cannot be read now changes nothing in memory.
    if (!d->blockedWrites.isEmpty())
        return;
    const std::optional<json> current = d->readCurrent();
    if (!current)
        return;
    QStringList changedKeys;
    json merged = *current;
    const std::string prefix = KeyPrefix.toStdString();
    // Members this store is still writing, or failed to write, keep their
    // newer value from memory.
    QSet<QString> mine = d->unsaved;
    for (auto it = d->writing.cbegin(); it != d->writing.cend(); ++it)
        mine.insert(it.key());
    for (const QString& key : std::as_const(mine)) {
        const std::string member = (KeyPrefix + key).toStdString();
        const auto kept = d->file.find(member);
        if (kept != d->file.end())
            merged[member] = *kept;
        else
            merged.erase(member);
    }
    for (const json* side : {&d->file, &merged})
        for (auto it = side->begin(); it != side->end(); ++it) {
            if (it.key().rfind(prefix, 0) != 0)
                continue;
            const QString key = QString::fromStdString(it.key().substr(prefix.size()));
            if (changedKeys.contains(key))
                continue;
            const auto before = d->file.find(it.key());
            const auto after = merged.find(it.key());
            const bool same =
                (before == d->file.end()) == (after == merged.end()) && (before == d->file.end() || *before == *after);
            if (!same)
                changedKeys.append(key);
        }
    d->file = std::move(merged);
    for (const QString& key : changedKeys)
        Q_EMIT changed(key);
}

void PreferencesStore::reportFailures()
{
    std::vector<std::pair<QString, QString>> failures;
    {
        QMutexLocker lock(&d->failuresLock);
        failures.swap(d->failures);
    }
    for (const auto& [key, reason] : failures)
        Q_EMIT writeFailed(key, reason);
}

void PreferencesStore::removeSetAsideCopiesHolding(const QString& key)
{
    if (d->filePath.isEmpty())
        return;
    // A damaged copy cannot be parsed, so the member's name is looked for as
    // bytes: whatever still names the key may well still hold its value.
    d->writer.start([this, needle = QByteArray("\"") + (KeyPrefix + key).toUtf8() + QByteArray("\"")] {
        const QFileInfo file(d->filePath);
        const QDir folder = file.absoluteDir();
        const QStringList copies = folder.entryList({file.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
        for (const QString& name : copies) {
            const QString path = folder.filePath(name);
            QFile copy(path);
            if (!copy.open(QIODevice::ReadOnly) || !copy.readAll().contains(needle))
                continue;
            copy.close();
            if (QFile::remove(path))
                qCInfo(lcPreferences).noquote()
                    << QStringLiteral("Removed %1, a damaged copy of the preferences that held the sign-in").arg(path);
            else
                qCWarning(lcPreferences).noquote()
                    << QStringLiteral("Could not remove %1, a damaged copy of the preferences that holds the sign-in")
                           .arg(path);
        }
    });
}

void PreferencesStore::flush()
{
    d->writer.waitForDone();
    reportFailures();
}
