// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The per-user persistent map from text keys to text values (auth_token,
// user, selected_printer_url), kept in one JSON file. `Station` creates the
// one instance of the process and hands it to everything that needs it.
//
// The file is one compact JSON object whose members are named "station." +
// key and hold JSON strings; members without that prefix belong to someone
// else and survive every rewrite. It holds the bearer token, so it is only
// ever readable by its owner (0600, folders 0700) and is replaced atomically,
// synced to disk before it takes the old file's place.
//
// Other processes of the user write the same file (the shell commands set a
// running station's routes): a rewrite changes only the member it was asked
// for in the file as it is on disk then, under a lock file, so it keeps what
// others wrote since this store read it; and the store watches the file and
// takes in the members others changed, except those it is still writing
// itself (`changed` names them).
class PreferencesStore : public QObject
{
    Q_OBJECT
public:
    // `filePath`: the preferences file, read here and now (a file of a few
    // hundred bytes); its folder is created when needed. A file that is
    // damaged or cannot be read leaves the store empty and says why in
    // loadProblem(). An empty path means the folder could not be
    // determined: the store works from memory and every write fails.
    explicit PreferencesStore(QString filePath, QObject* parent = nullptr);
    ~PreferencesStore() override;

    // The file of this user: <AppDataLocation>/preferences.json, or empty
    // when the system names no such folder.
    static QString defaultFilePath();

    static const QString KeyPrefix; // "station."

    // Why the stored entries could not be loaded, for the user: the file
    // cannot be read (it is left untouched, and no write replaces it during
    // this run) or it was damaged (kept aside under a new name). Nothing
    // when the file was read or did not exist.
    std::optional<QString> loadProblem() const;

    // Absent when the key is missing or holds something other than a string.
    std::optional<QString> readText(const QString& key) const;

    // Change memory at once; the file is rewritten on the store's writer, in
    // the order of the calls, and a rewrite that fails says so with
    // `writeFailed` on the event loop (and a diagnostic line). The caller
    // never waits for the disk.
    void writeText(const QString& key, const QString& value);
    void erase(const QString& key);

    // What an update makes of one key's value as the file holds it now.
    struct Change
    {
        std::optional<QString> value; // nothing: the key is erased
        QString refused; // why the change cannot be made; the file stays as it is
    };
    // `current` is the key's value in the file as it is on disk, read under
    // the lock; absent when the key is missing.
    using Update = std::function<Change(const std::optional<QString>& current)>;

    // Changes one key from its value in the file, not from what this store
    // read at load: another process's change made in between is kept, which
    // a writeText of a value worked out from memory would overwrite. The
    // lock is held from the read to the rewrite, and a lock held elsewhere
    // makes the update fail rather than write without it. `update` runs on
    // memory at once (the screen shows the change) and again on the
    // writer's thread on the file's value, which then becomes memory's; it
    // must depend on nothing but its argument. A refusal or a failed write
    // is said through writeFailed.
    void update(const QString& key, Update update);

    // Deletes the damaged files set aside at load ("<file>.corrupt-<time>")
    // that still name `key`: a sign-out must not leave the token behind in
    // one of them. Queued behind the rewrites asked for so far.
    void removeSetAsideCopiesHolding(const QString& key);

    // Waits until every rewrite asked for so far has reached the file or
    // failed, and reports the failures before it returns (exit, tests).
    void flush();

    QString filePath() const;

Q_SIGNALS:
    // `reason` never holds the value.
    void writeFailed(const QString& key, const QString& reason);
    // Another process changed or erased `key` in the file; readText gives the
    // new value already.
    void changed(const QString& key);

private:
    void save(const QString& key);
    void reportFailures();
    void watchFile();
    void reloadChangedFile();
    void writeLanded(const QString& key, bool saved);

    struct Impl;
    Impl* d;
};
