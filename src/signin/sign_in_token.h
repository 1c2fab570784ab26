// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QString>

#include <optional>

class PreferencesStore;
class SecretStore;
struct SecretAnswer;

// The bearer token of the signed-in account, kept in the desktop's keyring
// when one answers and in the preferences file (readable by its owner alone)
// on a machine without one: a kiosk with automatic log-in, a CI container.
//
// Only a keyring that has answered is trusted with the token: `load` asks it
// once, and a keyring that fails to answer leaves the token in the file for
// the rest of the run (said once in the diagnostics). A token found in the
// file while a keyring answers was stored at a start that had none, so it is
// the newest sign-in: it is moved into the keyring and removed from the file.
// The file's format does not change: the token's member is simply absent
// when the keyring holds it, so an older station reads it as signed out.
//
// Reads are answered from memory; writes change memory at once and reach the
// keyring (or the file) later, so nothing on the window's thread waits.
class SignInToken : public QObject
{
    Q_OBJECT
public:
    // `keyring` may be null (the file alone); both must outlive this object.
    // `key`: the keyring entry's name, distinct for each preferences file so
    // that stations with their own data folders keep their own sign-ins.
    SignInToken(PreferencesStore& preferences, SecretStore* keyring, QString key = DefaultKey,
                QObject* parent = nullptr);

    // Asks the keyring (once; later calls do nothing), then `loaded`.
    // Without a keyring the token is known from the start.
    void load();
    bool isLoaded() const { return m_loaded; }

    // Absent until loaded, and when no one is signed in.
    std::optional<QString> value() const;

    void store(const QString& token);
    // Sign-out, or a token the service refused: from the keyring, the file
    // and any damaged copy of the file that holds it.
    void forget();

    // A write to the keyring has not been answered yet: a process that ends
    // now (a command) waits for `writesSettled` first.
    bool writesUnderway() const { return m_writesUnderway > 0; }

    // True once the keyring answered at `load`.
    bool inKeyring() const { return m_useKeyring; }

    // The keyring entry for the preferences file at `preferencesFile`.
    static QString keyFor(const QString& preferencesFile);

    static inline const QString PreferencesKey = QStringLiteral("auth_token");
    static inline const QString DefaultKey = QStringLiteral("auth_token");

Q_SIGNALS:
    void loaded();
    // The keyring could not do what was asked (a failed file write is the
    // store's own `writeFailed`). Never carries the token.
    void keyringFailed(const QString& reason);
    // Every keyring write asked for has been answered (taken, or kept in
    // the file instead).
    void writesSettled();

private:
    void finishLoad(std::optional<QString> value);
    void moveIntoKeyring(const QString& token);
    void settleWrite(const QString& token, const SecretAnswer& answer);
    void keepInFile(const QString& token, const QString& why);

    PreferencesStore& m_preferences;
    SecretStore* m_keyring;
    QString m_key;
    bool m_loadAsked = false;
    bool m_loaded;
    bool m_useKeyring = false;
    std::optional<QString> m_value; // while the keyring is in use
    int m_writesUnderway = 0;
};
