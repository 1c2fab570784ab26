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
// ever readable by its owner (0600, folders 0700) and is replaced atomically.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    // `filePath`: the preferences file; its folder is created when needed.
    // An empty path means the folder could not be determined: the store
    // works from memory and every write reports failure.
    explicit PreferencesStore(QString filePath, QObject* parent = nullptr);
    ~PreferencesStore() override;

    // The file of this user: <AppDataLocation>/preferences.json, or empty
    // when the system names no such folder.
    static QString defaultFilePath();

    static const QString KeyPrefix;   // "station."

    // Completes later, on the event loop, with this store once loaded (the
    // first call loads the file; calls made during that load share it).
    // Loading always succeeds: a file that is damaged or cannot be read
    // leaves the store empty and says why in loadProblem().
    using OpenCallback = std::function<void(PreferencesStore* store)>;
    void open(QObject* context, OpenCallback callback);

    bool isLoaded() const;

    // Why the stored entries could not be loaded, for the user: the file
    // cannot be read (it is left untouched, and no write replaces it during
    // this run) or it was damaged (kept aside under a new name). Nothing
    // when the file was read or did not exist.
    std::optional<QString> loadProblem() const;

    // Absent when the key is missing or holds something other than a string.
    std::optional<QString> readText(const QString& key) const;

    // Change memory at once, then rewrite the file; `done` (optional) gets
    // the success flag later on the event loop.
    using DoneCallback = std::function<void(bool ok)>;
    void writeText(const QString& key, const QString& value, QObject* context = nullptr, DoneCallback done = {});
    void erase(const QString& key, QObject* context = nullptr, DoneCallback done = {});

    QString filePath() const;

private:
    struct Impl;
    Impl* d;
};
