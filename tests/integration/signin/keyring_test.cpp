// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The bearer token in a real GNOME Keyring, in a D-Bus session of the test's
// own (tests/support/with_private_keyring.sh), and the preferences file as
// the fallback when no keyring answers.
#include "core/notice_queue.h"
#include "diagnostic_capture.h"
#include "manual_timers.h"
#include "platform/keychain_secret_store.h"
#include "platform/preferences_store.h"
#include "platform/qt_timers.h"
#include "service_double.h"
#include "signin/api_client.h"
#include "signin/auth_check_state.h"
#include "signin/sign_in_state_factory.h"
#include "signin/sign_in_token.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Takes the sign-in token through a real Secret Service, then through the preferences file that
// stands in for it when no keyring answers. Most tests write through one Start, let its queued
// work land, and then look at the keyring and the file separately, because the token's own value
// comes from memory. A later Start over the same file shows what survived, since the keyring key
// is derived from the file's path. The locking tests also speak D-Bus directly to the daemon. The
// last tests start child processes, because the data folder and the session bus are chosen through
// the environment a process starts with.
const QString Service = QStringLiteral("com.brindlecot.PrintStation.test");
const QString TokenMember = QStringLiteral("station.auth_token");

// What the keyring holds under `key`, asked afresh.
SecretAnswer readKeyring(SecretStore& keyring, const QString& key)
{
    // The store answers through the event loop, which qWaitFor keeps running, so the callback can
    // fill a local of this function.
    QObject context;
    // Empty means that no answer has come yet, which is different from an answer whose value is
    // empty.
    std::optional<SecretAnswer> got;
    keyring.read(key, &context, [&](const SecretAnswer& a) { got = a; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
    // EXPECT lets the function go on after a timeout, so the caller gets an answer with ok false
    // instead of a read from an empty optional.
    return got.value_or(SecretAnswer{false, std::nullopt, QStringLiteral("no answer")});
}

// The private keyring's collection, locked as an automatic log-in leaves it
// and unlocked as its owner would, over the Secret Service's own bus names.
const QString Secrets = QStringLiteral("org.freedesktop.secrets");
const QString LoginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

// Blocks for up to ten seconds. A failed call comes back as an error message, not as an exception,
// so callers have to look at the reply's type before they use its arguments.
QDBusMessage callSecrets(const QString& path, const QString& interface, const QString& method, const QVariantList& args)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Secrets, path, interface, method);
    call.setArguments(args);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

// Asks the daemon for the property at each call instead of remembering what the tests did last. An
// error reply gives false.
bool loginCollectionLocked()
{
    const QDBusMessage reply =
        callSecrets(LoginCollection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                    {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
    // Properties.Get wraps its result in a variant, so the bool is unpacked twice: first the
    // QDBusVariant, then the value inside it.
    return reply.type() == QDBusMessage::ReplyMessage
        && reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

// ASSERT needs a function returning void, and a failure leaves this helper but not the test that
// called it.
void lockLoginCollection()
{
    // Lock takes an array of object paths, and QVariant::fromValue keeps that D-Bus type. The
    // reply shows that the call was accepted; the property read further down shows that the
    // collection really is locked.
    const QDBusMessage reply = callSecrets(
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("Lock"), {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(LoginCollection)})});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(loginCollectionLocked());
}

// With the password with_private_keyring.sh gave the daemon, handed over a
// plain session as the daemon's own unlock tool does.
void unlockLoginCollection()
{
    // The second argument has to travel as a variant, because OpenSession has the signature "sv";
    // a bare string would not match it.
    const QDBusMessage opened = callSecrets(
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("OpenSession"), {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
    // OpenSession answers with the algorithm's output first and the session's path second, hence
    // index 1.
    const QDBusObjectPath session = opened.arguments().value(1).value<QDBusObjectPath>();
    QDBusArgument secret;
    secret.beginStructure();
    // The order is that of the Secret Service's secret structure (oayays): session, cipher
    // parameters, value, content type. A plain session does not encrypt, so its parameters stay
    // empty. The session has to be the one just opened on this connection.
    secret << session << QByteArray() << QByteArray("station-test") << QStringLiteral("text/plain");
    secret.endStructure();
    // This call takes the password along, while the standard Unlock may answer with a prompt that
    // somebody has to fill in, which would stall an unattended run.
    const QDBusMessage reply =
        callSecrets(QStringLiteral("/org/freedesktop/secrets"),
                    QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                    QStringLiteral("UnlockWithMasterPassword"),
                    {QVariant::fromValue(QDBusObjectPath(LoginCollection)), QVariant::fromValue(secret)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_FALSE(loginCollectionLocked());
}

// One start of the station: a store over the file and the token over it.
struct Start
{
    // Returns once the token has been loaded, or after 20 seconds with a failed expectation, so a
    // test can read token.value() on its next line.
    Start(const QString& file, SecretStore* keyring, const QString& key)
        : prefs(file)
        , token(prefs, keyring, key)
    {
        token.load();
        EXPECT_TRUE(QTest::qWaitFor([this] { return token.isLoaded(); }, 20000));
    }
    // Lets the keyring's and the file's writes land.
    void settle(SecretStore& keyring, const QString& key)
    {
        readKeyring(keyring, key); // queued behind every earlier job
        // Flushed last, so that preferences changed while the keyring's answers were being handled
        // reach the disk as well.
        prefs.flush();
    }
    // Has to stand before the token, which is built over it: members are built in this order and
    // destroyed in reverse.
    PreferencesStore prefs;
    SignInToken token;
};

// gtest makes a new fixture for each test, so each has its own folder and with it its own keyring
// key. The keyring itself outlives the tests, which is why TearDown has to erase the entry.
class KeyringTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps gtest from running the test body, so the bodies that store tokens
    // and lock the login collection do not run outside the private session.
    void SetUp() override
    {
        ASSERT_EQ(qgetenv("STATION_PRIVATE_KEYRING"), "1")
            << "run through tests/support/with_private_keyring.sh (ctest does), never in your own session";
        // A key with no entry still gives ok with an empty value, so this fails when the keyring
        // is unreachable and not when it is merely empty.
        ASSERT_TRUE(readKeyring(keyring, key()).ok) << "the private keyring does not answer";
    }
    // A test that stops early after lockLoginCollection() leaves the collection locked. It is
    // opened first so that the erase can work and the next test finds it unlocked.
    void TearDown() override
    {
        if (loginCollectionLocked())
            unlockLoginCollection();
        QObject context;
        bool done = false;
        // The answer's content is ignored, since a test may have left nothing to erase; what
        // counts is that the job has ended before the store goes away.
        keyring.erase(key(), &context, [&](const SecretAnswer&) { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    }

    // QTemporaryDir makes the top folder alone, so the "data" subfolder does not exist at first
    // and a first start finds neither file nor folder.
    QString file() const { return dir.filePath(QStringLiteral("data/preferences.json")); }
    // Derived from the path, so two Starts over file() share one entry while a file elsewhere gets
    // another.
    QString key() const { return SignInToken::keyFor(file()); }

    QTemporaryDir dir;
    KeychainSecretStore keyring{Service};
};

TEST_F(KeyringTest, ASignInLivesInTheKeyringAndTheFileNeverHoldsIt)
{
    {
        // The block destroys this start before the next one is made, so the second cannot have the
        // token from the first one's memory.
        Start first(file(), &keyring, key());
        EXPECT_TRUE(first.token.inKeyring());
        EXPECT_EQ(first.token.value(), std::nullopt);
        first.token.store(QStringLiteral("42|secret"));
        // Puts something into the file, so that the checks for a missing token below read real
        // content.
        first.prefs.writeText(QStringLiteral("user"), QStringLiteral("{}"));
        EXPECT_EQ(first.token.value(), QStringLiteral("42|secret")); // at once, from memory
        first.settle(keyring, key());
    }
    EXPECT_EQ(readKeyring(keyring, key()).value, QStringLiteral("42|secret"));
    const QByteArray onDisk = readFile(file());
    EXPECT_FALSE(onDisk.contains("secret")) << onDisk.toStdString();
    EXPECT_FALSE(onDisk.contains(TokenMember.toUtf8())) << "an older station reads this file as signed out";

    Start next(file(), &keyring, key());
    EXPECT_EQ(next.token.value(), QStringLiteral("42|secret"));

    // Another data folder is another station: it has a sign-in of its own.
    QTemporaryDir other;
    // Same keyring and same service name; the path is what differs, and so does the key made from
    // it.
    Start elsewhere(other.filePath(QStringLiteral("preferences.json")), &keyring,
                    SignInToken::keyFor(other.filePath(QStringLiteral("preferences.json"))));
    EXPECT_EQ(elsewhere.token.value(), std::nullopt);
}

TEST_F(KeyringTest, ATokenInTheFileMovesIntoTheKeyringAtTheFirstStartThatHasOne)
{
    // Left by an older station, or by a start without a keyring; it is the
    // newest sign-in, so it wins over what the keyring held before.
    {
        // Leaves "old" in the keyring, so that the start below finds two different tokens and has
        // to choose.
        Start before(file(), &keyring, key());
        before.token.store(QStringLiteral("old"));
        before.settle(keyring, key());
    }
    // Replaces the whole file, including the mark that the token is in the keyring, so it looks
    // like one written before the move. "other.theme" and the user are there to show that the move
    // leaves other members alone.
    writeFile(file(), R"({"other.theme":"dark","station.auth_token":"7|from-file","station.user":"{\"id\":7}"})");
    // Begins after the first start, so the lines captured belong to the start that moves the
    // token.
    DiagnosticCapture diagnostics;
    {
        Start start(file(), &keyring, key());
        EXPECT_EQ(start.token.value(), QStringLiteral("7|from-file"));
        start.settle(keyring, key());
    }
    EXPECT_EQ(readKeyring(keyring, key()).value, QStringLiteral("7|from-file"));
    // The file remembers where the token went, never the token.
    EXPECT_EQ(readFile(file()),
              R"({"other.theme":"dark","station.user":"{\"id\":7}","station.token_in_keyring":"true"})");
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Moved the sign-in from the preferences file into the keyring")))
        << diagnostics.lines.join('\n').toStdString();

    // The file now holds the mark and no token, so this value can come from the keyring alone.
    Start again(file(), &keyring, key());
    EXPECT_EQ(again.token.value(), QStringLiteral("7|from-file"));
}

TEST_F(KeyringTest, SignOutRemovesTheTokenEverywhereItWasKept)
{
    // The damaged files have to lie beside the preferences file and carry its name plus
    // ".corrupt-". The first one is cut off in the middle, so the token in it cannot be found by
    // parsing it as JSON.
    const QString folder = QFileInfo(file()).absolutePath();
    // Damaged files set aside at earlier starts: one still names the token.
    writeFile(folder + QStringLiteral("/preferences.json.corrupt-20240101-120000"),
              R"({"station.auth_token":"1|old-secret","station.us)");
    writeFile(folder + QStringLiteral("/preferences.json.corrupt-20240102-120000"), R"({"station.selected_printer_u)");
    // And a token in the file that has not moved yet.
    writeFile(file(), R"({"station.auth_token":"2|in-file","station.selected_printer_url":"ipp://p"})");
    {
        // This start moves "2|in-file" into the keyring; the store below then replaces it with
        // "3|current".
        Start start(file(), &keyring, key());
        start.settle(keyring, key());
        start.token.store(QStringLiteral("3|current"));
        start.prefs.writeText(QStringLiteral("auth_token"), QStringLiteral("2|in-file")); // as if the move had failed
        start.settle(keyring, key());

        // By now there are different tokens in three places: "3|current" in the keyring,
        // "2|in-file" in the file and "1|old-secret" in a damaged copy. One call has to clear them
        // all, and the value in memory at once.
        start.token.forget();
        EXPECT_EQ(start.token.value(), std::nullopt);
        start.settle(keyring, key());
    }
    const SecretAnswer inKeyring = readKeyring(keyring, key());
    // Without this check a keyring that failed to answer would look just like one whose entry was
    // erased.
    EXPECT_TRUE(inKeyring.ok);
    EXPECT_EQ(inKeyring.value, std::nullopt);
    // Compared as a whole, so a leftover "station.token_in_keyring" would fail too: the mark has
    // to go together with the token.
    EXPECT_EQ(readFile(file()), R"({"station.selected_printer_url":"ipp://p"})");
    // The copy from 20240102 stays because it does not name the token; just the one that does is
    // deleted.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files),
              QStringList{QStringLiteral("preferences.json.corrupt-20240102-120000")});

    Start next(file(), &keyring, key());
    EXPECT_EQ(next.token.value(), std::nullopt);
}

// After an automatic log-in the keyring is locked: the start-up screen says
// so instead of showing the login screen, a sign-in stays out of the file,
// and the station goes on by itself once the keyring is unlocked.
TEST_F(KeyringTest, ALockedKeyringIsSaidAndTheStartResumesWhenItOpens)
{
    ServiceDouble service;
    ASSERT_TRUE(service.started()) << service.startError().toStdString();
    {
        Start before(file(), &keyring, key());
        // The service's own token, so that the user request made after unlocking is accepted and
        // leads to the home screen.
        before.token.store(service.options().token);
        before.settle(keyring, key());
    }
    // Without the mark the file would say nothing of a sign-in, and the start below would look
    // like that of a station nobody had signed in to.
    ASSERT_TRUE(readFile(file()).contains("token_in_keyring")) << readFile(file()).toStdString();
    lockLoginCollection();

    DiagnosticCapture diagnostics;
    // Built piece by piece, because Start loads the token in its constructor, before the spies and
    // the screen's state could be in place.
    PreferencesStore prefs(file());
    SignInToken token(prefs, &keyring, key());
    ApiClient api(service.baseUrl());
    // Real timers, since the retry has to come by itself while the test just runs the event loop.
    QtTimers timers;
    AuthCheckState state(&prefs, &token, &api, &timers);
    // Short enough for several tries within the waits below, and set before the check starts.
    state.setKeyringRetryMs(300);
    QSignalSpy home(&state, &AuthCheckState::showHome);
    QSignalSpy login(&state, &AuthCheckState::showLogin);
    QSignalSpy lockedTries(&token, &SignInToken::keyringLocked);
    state.checkStoredSignIn();

    // The first signal comes from the start itself; the second shows that the station asked again
    // without being told to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockedTries.size() >= 2; }, 20000)) << "asked again while locked";
    EXPECT_TRUE(state.keyringLocked());
    EXPECT_EQ(state.status(), QStringLiteral("The keyring is locked: unlock it to resume, or sign in again"));
    EXPECT_EQ(home.size() + login.size(), 0);
    // With the token still out of reach there is nothing to send, so the service must not have
    // been contacted.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(diagnostics.anyStartsWith(QStringLiteral("The keyring gives nothing for the sign-in (")))
        << diagnostics.lines.join('\n').toStdString();

    unlockLoginCollection();
    // Waits for either screen, so that a wrong turn to the login screen ends the wait at once and
    // is caught by the counts below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return home.size() + login.size() > 0; }, 20000));
    EXPECT_EQ(home.size(), 1);
    EXPECT_EQ(login.size(), 0);
    EXPECT_FALSE(state.keyringLocked());
    EXPECT_EQ(token.value(), service.options().token);
    prefs.flush();
    EXPECT_FALSE(readFile(file()).contains(service.options().token.toUtf8()));
}

TEST_F(KeyringTest, ASignInWhileTheKeyringIsLockedStaysOutOfTheFile)
{
    {
        Start before(file(), &keyring, key());
        before.token.store(QStringLiteral("1|before"));
        before.settle(keyring, key());
    }
    lockLoginCollection();
    ManualTimers timers;
    NoticeQueue notices(timers);
    {
        PreferencesStore prefs(file());
        SignInToken token(prefs, &keyring, key());
        // Nothing is called on the factory. It is the one object here that is given both the token
        // and the notices, so making it is what lets a failed keyring write show up as a notice.
        // No API is needed, as no request is made.
        SignInStateFactory factory(&prefs, &token, nullptr, &timers, &notices);
        QSignalSpy locked(&token, &SignInToken::keyringLocked);
        token.load();
        // wait() counts signals that arrive while it runs, which suits an answer delivered by the
        // event loop.
        ASSERT_TRUE(locked.wait(20000));
        token.store(QStringLiteral("2|while-locked"));
        EXPECT_EQ(token.value(), QStringLiteral("2|while-locked"));
        // The refusal comes later than store(), so the notice is read after the write has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !token.writesUnderway(); }, 20000));
        prefs.flush();
        EXPECT_TRUE(notices.text().startsWith(QLatin1String("The sign-in could not be saved in the keyring (")))
            << notices.text().toStdString();
    }
    // Read after the token and its store are gone, so that a write during their destruction would
    // be seen as well.
    EXPECT_FALSE(readFile(file()).contains("while-locked")) << readFile(file()).toStdString();
    unlockLoginCollection();
}

// `print-station sign-in` with and without TOKEN_IN_PREFERENCES_FILE=true,
// in this private session: the setting keeps the keyring out of it.
TEST(SignInCommandKeyring, TheSettingKeepsTheTokenInTheFile)
{
    ServiceDouble service;
    ASSERT_TRUE(service.started()) << service.startError().toStdString();
    // Opened under the station's own service name, because the entry looked for below is written
    // by the station's program and not by this test.
    KeychainSecretStore stationKeyring(KeychainSecretStore::StationService);
    for (const bool inFile : {true, false}) {
        SCOPED_TRACE(inFile ? "TOKEN_IN_PREFERENCES_FILE=true" : "not set");
        QTemporaryDir dir;
        const QString env = dir.filePath(QStringLiteral("station.env"));
        // In the second round the setting is missing altogether, not set to false, so that round
        // checks the default.
        writeFile(env,
                  "API_BASE_URL=" + service.baseUrl().toUtf8() + "\n"
                      + (inFile ? "TOKEN_IN_PREFERENCES_FILE=true\n" : ""));
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Moves the program's data folder into the temporary one. The rest of the environment is
        // inherited, including the address of the private session bus.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(STATION_BINARY_DIR "/print-station"),
                {QStringLiteral("--env"), env, QStringLiteral("sign-in"), service.options().email});
        // The password goes in on standard input, and closing the channel marks its end, so a
        // command that read further would not wait for more.
        p.write("correct horse\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

        // Has to be the path exactly as the program builds it: the keyring key is derived from it,
        // and another spelling would look up an entry that does not exist.
        const QString prefs = dir.filePath(QStringLiteral("data/Brindlecot/Brindlecot Printing Tool/preferences.json"));
        const SecretAnswer inKeyring = readKeyring(stationKeyring, SignInToken::keyFor(prefs));
        EXPECT_TRUE(inKeyring.ok);
        // The token has to be in one place and not in both: with the setting the keyring is empty
        // and the file holds it, without the setting it is the other way round.
        EXPECT_EQ(inKeyring.value, inFile ? std::nullopt : std::optional(service.options().token));
        EXPECT_EQ(readFile(prefs).contains(service.options().token.toUtf8()), inFile) << readFile(prefs).toStdString();
        QObject context;
        bool erased = false;
        // The private keyring outlives the temporary folder, so the entry is erased here; in the
        // round that kept the token in the file there is none.
        stationKeyring.erase(SignInToken::keyFor(prefs), &context, [&](const SecretAnswer&) { erased = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return erased; }, 20000));
    }
}

// Where no keyring answers, run in a child process: a process keeps the
// session bus it first found.
struct NoKeyring
{
    const char* name;
    // The child's D-Bus session: none at all, or one with no keyring service.
    QStringList launcher;
};

// Empty because the work is done in the child; the parameter just says what kind of session the
// child gets.
class FallbackTest : public ::testing::TestWithParam<NoKeyring>
{ };

// Runs in two roles: in an ordinary run the folder variable is missing and the test skips, while
// under FallbackTest it does the real checks in a process of its own.
TEST(FallbackChild, KeepsTheTokenInThePrivateFile)
{
    const QString folder = qEnvironmentVariable("STATION_FALLBACK_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "started by FallbackTest";
    const QString file = folder + QStringLiteral("/preferences.json");
    writeFile(file, R"({"station.auth_token":"5|kept"})");
    KeychainSecretStore keyring(Service, 10000);
    DiagnosticCapture diagnostics;
    ManualTimers timers;
    NoticeQueue notices(timers);
    {
        Start start(file, &keyring, SignInToken::keyFor(file));
        SignInStateFactory factory(&start.prefs, &start.token, nullptr, &timers, &notices);
        EXPECT_FALSE(start.token.inKeyring());
        EXPECT_EQ(start.token.value(), QStringLiteral("5|kept"));
        start.token.store(QStringLiteral("6|new"));
        // A flush is enough here: with no keyring there is no queued job to wait for as settle()
        // does.
        start.prefs.flush();
        EXPECT_EQ(readFile(file), R"({"station.auth_token":"6|new"})");
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The mask drops the file type and keeps the permission bits: a regular file's 0100600
        // becomes 0600, readable and writable by its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        start.token.forget();
        start.prefs.flush();
        // Delivers signals still queued, so that a late notice would be visible to the check
        // below.
        QCoreApplication::processEvents();
        EXPECT_EQ(readFile(file), "{}");
        EXPECT_FALSE(notices.isVisible()) << "the fallback is no failure: " << notices.text().toStdString();
    }
    // Loading, storing and forgetting each meet the missing keyring, yet the log has to say so
    // once.
    int said = 0;
    for (const QString& line : diagnostics.lines)
        said += line.startsWith(QLatin1String("No keyring answers (")) ? 1 : 0;
    EXPECT_EQ(said, 1) << diagnostics.lines.join('\n').toStdString();
    for (const QString& line : diagnostics.lines)
        EXPECT_FALSE(line.contains(QLatin1String("6|new")));
}

TEST_P(FallbackTest, KeepsTheSignInInThePrivateFileAndSaysSoOnce)
{
    QTemporaryDir folder;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STATION_FALLBACK_FOLDER"), folder.path());
    // libdbus can find or start a session bus through the X display, so that way to a keyring is
    // closed.
    env.remove(QStringLiteral("DISPLAY"));
    // Points at a socket that does not exist. Removing the variable would not do, since D-Bus
    // clients then look for a bus at default places.
    if (GetParam().launcher.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + folder.filePath("no-bus"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = GetParam().launcher;
    args << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=FallbackChild.*");
    // The first element is the program and the rest its arguments: this test binary itself without
    // a launcher, or dbus-run-session with the binary behind "--". The list is passed by
    // reference, so it is seen without the element just taken.
    child.start(args.takeFirst(), args);
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also exits with 0, but gtest then reports 0 tests passed, so this line proves
    // that the child's checks ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// A session bus that offers no service at all: nothing is started on demand.
QString emptySessionConfig()
{
    // Static, because the path goes into the test parameters and the bus reads the file much
    // later; the folder lasts until the process ends.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.conf"));
    writeFile(path, R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
)");
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    NoKeyringAnswers, FallbackTest,
    ::testing::Values(NoKeyring{"no session bus", {}},
                      NoKeyring{"a session bus without a keyring",
                                {QStringLiteral("dbus-run-session"),
                                 QStringLiteral("--config-file=") + emptySessionConfig(), QStringLiteral("--")}}),
    [](const auto& info) { return info.index == 0 ? std::string("NoSessionBus") : std::string("NoSecretService"); });

} // namespace
