// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// How the sign-in's token is read when it was kept in the keyring and the
// keyring now gives nothing (locked after an automatic log-in), on a keyring
// whose state the test sets.
#include "diagnostic_capture.h"
#include "fake_secret_store.h"
#include "platform/preferences_store.h"
#include "signin/sign_in_token.h"
#include "test_files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using State = FakeSecretStore::State;

const QString Key = QStringLiteral("auth_token for test");

class LockedKeyringTest : public ::testing::Test
{
protected:
    QString file() const { return dir.filePath(QStringLiteral("preferences.json")); }

    // One start on what the last run left: `fileJson` and the keyring.
    void start(const QByteArray& fileJson)
    {
        locked.reset();
        token.reset();
        prefs.reset();
        writeFile(file(), fileJson);
        prefs = std::make_unique<PreferencesStore>(file());
        token = std::make_unique<SignInToken>(*prefs, &keyring, Key);
        locked = std::make_unique<QSignalSpy>(token.get(), &SignInToken::keyringLocked);
        token->load();
        settle();
    }
    void settle()
    {
        QTest::qWait(0);
        QCoreApplication::processEvents();
        prefs->flush();
    }
    QByteArray onDisk() { return readFile(file()); }

    QTemporaryDir dir;
    FakeSecretStore keyring;
    std::unique_ptr<PreferencesStore> prefs;
    std::unique_ptr<SignInToken> token;
    std::unique_ptr<QSignalSpy> locked;
};

// Only a token remembered in the keyring can be locked away there; a token
// in the file, or a station whose keyring never held one, reads as before.
TEST_F(LockedKeyringTest, AKeyringThatGivesNothingIsLockedOnlyWhenItHeldTheToken)
{
    const QByteArray marked = R"({"station.token_in_keyring":"true","station.user":"{}"})";
    const QByteArray unmarked = R"({"station.user":"{}"})";
    const QByteArray markedWithFileToken = R"({"station.token_in_keyring":"true","station.auth_token":"9|file"})";
    struct Case
    {
        const char* name;
        QByteArray file;
        State keyringState;
        bool keyringHoldsToken;
        bool locked;
        std::optional<QString> value; // once loaded
        bool markedAfter;
    };
    const std::vector<Case> cases = {
        {"remembered, keyring fails", marked, State::LockedFailing, true, true, std::nullopt, true},
        {"remembered, keyring answers with nothing", marked, State::LockedEmpty, true, true, std::nullopt, true},
        {"remembered, keyring open", marked, State::Open, true, false, QStringLiteral("7|kept"), true},
        {"not remembered, keyring fails: the file is the place", unmarked, State::LockedFailing, true, false,
         std::nullopt, false},
        {"not remembered, keyring open and holding it: remembered from now", unmarked, State::Open, true, false,
         QStringLiteral("7|kept"), true},
        {"not remembered, keyring open and empty: signed out", unmarked, State::Open, false, false, std::nullopt,
         false},
        {"remembered but a token in the file: the file's is the newest", markedWithFileToken, State::LockedFailing,
         true, false, QStringLiteral("9|file"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyring.entries.clear();
        if (c.keyringHoldsToken)
            keyring.entries.insert(Key, QStringLiteral("7|kept"));
        keyring.setState(c.keyringState);
        start(c.file);
        EXPECT_EQ(token->isLocked(), c.locked);
        EXPECT_EQ(token->isLoaded(), !c.locked);
        EXPECT_EQ(locked->size(), c.locked ? 1 : 0);
        EXPECT_EQ(token->value(), c.value);
        EXPECT_EQ(onDisk().contains("token_in_keyring"), c.markedAfter) << onDisk().toStdString();
    }
}

TEST_F(LockedKeyringTest, ALockedKeyringIsAskedAgainUntilItOpens)
{
    keyring.entries.insert(Key, QStringLiteral("7|kept"));
    keyring.setState(State::LockedFailing);
    DiagnosticCapture diagnostics;
    start(R"({"station.token_in_keyring":"true"})");
    ASSERT_TRUE(token->isLocked());
    QSignalSpy loaded(token.get(), &SignInToken::loaded);

    token->askKeyringAgain();
    settle();
    EXPECT_EQ(locked->size(), 2);
    EXPECT_TRUE(loaded.isEmpty());

    keyring.setState(State::Open);
    token->askKeyringAgain();
    settle();
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_FALSE(token->isLocked());
    EXPECT_EQ(token->value(), QStringLiteral("7|kept"));
    EXPECT_TRUE(token->inKeyring());
    // Said when it went and when it came back, not at every try.
    QStringList keyringLines;
    for (const QString& line : diagnostics.lines)
        if (line.contains(QLatin1String("keyring")))
            keyringLines << line;
    EXPECT_EQ(keyringLines,
              QStringList({QStringLiteral("The keyring gives nothing for the sign-in (the keyring did not answer "
                                          "within 30 s); it is taken for locked and asked again"),
                           QStringLiteral("The keyring gave the sign-in; resuming")}))
        << diagnostics.lines.join('\n').toStdString();
}

// Signing in again while the keyring is locked: the new token is the
// session's at once, but the keyring stays its place; one that refuses it
// is said, and the file never takes it.
TEST_F(LockedKeyringTest, ASignInWhileLockedNeverLandsInTheFile)
{
    keyring.entries.insert(Key, QStringLiteral("7|old"));
    keyring.setState(State::LockedFailing);
    start(R"({"station.token_in_keyring":"true"})");
    QSignalSpy failed(token.get(), &SignInToken::keyringFailed);

    token->store(QStringLiteral("8|new"));
    EXPECT_TRUE(token->isLoaded());
    EXPECT_EQ(token->value(), QStringLiteral("8|new"));
    settle();
    EXPECT_FALSE(onDisk().contains("8|new")) << onDisk().toStdString();
    EXPECT_TRUE(onDisk().contains("token_in_keyring"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(),
              QStringLiteral("The sign-in could not be saved in the keyring (Cannot create an item in a locked "
                             "collection); it is kept until the station closes"));
    EXPECT_EQ(token->value(), QStringLiteral("8|new"));
    EXPECT_EQ(keyring.entries.value(Key), QStringLiteral("7|old"));

    // A keyring that opens takes the next one; sign-out leaves nothing to
    // wait for at the next start.
    keyring.setState(State::Open);
    token->store(QStringLiteral("9|newer"));
    settle();
    EXPECT_EQ(keyring.entries.value(Key), QStringLiteral("9|newer"));
    token->forget();
    settle();
    EXPECT_EQ(onDisk(), "{}");

    start(onDisk());
    EXPECT_FALSE(token->isLocked());
    EXPECT_EQ(token->value(), std::nullopt);
}

} // namespace
