// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <optional>

class PreferencesStore;
class SecretStore;
struct SecretAnswer;

// One secret of the station (the bearer token, the venue code), kept in the
// desktop's keyring when one answers and in the preferences file (readable
// by its owner alone) on a machine without one: a kiosk with automatic
// log-in, a CI container.
//
// Only a keyring that has answered is trusted with the secret: `load` asks it
// once, and a keyring that fails to answer leaves the secret in the file for
// the rest of the run (said once in the diagnostics). A secret found in the
// file while a keyring answers was stored at a start that had none, so it is
// the newest: it is moved into the keyring and removed from the file. The
// file's format does not change: the secret's member is simply absent when
// the keyring holds it.
//
// A secret may also be remembered as living in the keyring (a marker in the
// preferences, never the secret): a keyring that then fails to answer, or
// answers with nothing, is taken for a locked one rather than for "none
// kept". After an automatic log-in the keyring stays locked until someone
// unlocks it, and reading that as signed out would send the user to the
// login screen and the next sign-in into the file. The secret is then not
// loaded but `isLocked`, until `askKeyringAgain` finds it.
//
// Reads are answered from memory; writes change memory at once and reach the
// keyring (or the file) later, so nothing on the window's thread waits. No
// diagnostic line or signal ever carries the secret itself.
class KeptSecret : public QObject
{
    Q_OBJECT
public:
    struct Names
    {
        // The member of the preferences file that holds it without a keyring.
        QString preferencesKey;
        // The keyring entry's name.
        QString keyringKey;
        // What it is, for diagnostic lines and reasons: "the sign-in".
        QString what;
        // The category its diagnostic lines go to.
        const QLoggingCategory& (*category)() = nullptr;
        // The member of the preferences file that remembers the secret is in
        // the keyring; empty: not remembered (a keyring with nothing reads
        // as none kept).
        QString inKeyringMarker = {};
    };

    // `keyring` may be null (the file alone); both must outlive this object.
    KeptSecret(PreferencesStore& preferences, SecretStore* keyring, Names names, QObject* parent = nullptr);

    // Asks the keyring (once; later calls do nothing), then `loaded`.
    // Without a keyring the secret is known from the start.
    void load();
    bool isLoaded() const { return m_loaded; }

    // Absent until loaded, and when none is kept.
    std::optional<QString> value() const;

    void store(const QString& secret);
    // From the keyring, the file and any damaged copy of the file that holds
    // it.
    void forget();

    // A write to the keyring has not been answered yet: a process that ends
    // now (a command) waits for `writesSettled` first.
    bool writesUnderway() const { return m_writesUnderway > 0; }

    // True once the keyring answered at `load`.
    bool inKeyring() const { return m_useKeyring; }

    // The secret is remembered in the keyring, and the keyring gave nothing:
    // not loaded until it opens (`askKeyringAgain`) or a new secret is stored.
    bool isLocked() const { return m_locked; }
    // While locked: reads the keyring once more; `loaded` when it gives the
    // secret, `keyringLocked` again when it does not.
    void askKeyringAgain();

    const Names& names() const { return m_names; }

Q_SIGNALS:
    void loaded();
    // The keyring that holds the secret gave nothing (see `isLocked`).
    void keyringLocked();
    // The keyring could not do what was asked (a failed file write is the
    // store's own `writeFailed`). Never carries the secret.
    void keyringFailed(const QString& reason);
    // Every keyring write asked for has been answered (taken, or kept in
    // the file instead).
    void writesSettled();

private:
    void readKeyring();
    void settleRead(const SecretAnswer& answer, const std::optional<QString>& inFile);
    bool rememberedInKeyring() const;
    void rememberInKeyring(bool in);
    void finishLoad(std::optional<QString> value);
    void moveIntoKeyring(const QString& secret);
    void settleWrite(const QString& secret, const SecretAnswer& answer);
    void keepInFile(const QString& secret, const QString& why);
    // `what` with its first letter in capitals, to open a line.
    QString capitalisedWhat() const;

    PreferencesStore& m_preferences;
    SecretStore* m_keyring;
    Names m_names;
    bool m_loadAsked = false;
    bool m_loaded;
    bool m_useKeyring = false;
    bool m_locked = false;
    std::optional<QString> m_value; // while the keyring is in use
    int m_writesUnderway = 0;
};
