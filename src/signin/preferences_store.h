#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The per-user persistent map from text keys to text values (auth_token,
// user, selected_printer_url), kept in one JSON file. main creates the one
// instance of the process and hands it to everything that needs it.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    // `filePath`: the preferences file; its folder is created when needed.
    explicit PreferencesStore(QString filePath, QObject* parent = nullptr);
    ~PreferencesStore() override;

    // The file of this user: <AppDataLocation>/preferences.json.
    static QString defaultFilePath();

    // Completes later, on the event loop, with this store once loaded (the
    // first call loads the file; calls made during that load share it).
    // `error` is empty on success.
    using OpenCallback = std::function<void(PreferencesStore* store, const QString& error)>;
    void open(QObject* context, OpenCallback callback);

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
