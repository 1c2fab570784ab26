// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/preferences_store.h"

#include "diagnostic_capture.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Runs one change and waits for its rewrite; false when the store reported
// that rewrite failed (for this key).
bool rewritten(PreferencesStore& store, const QString& key, const std::function<void()>& change)
{
    // Connected before the change is made, so that a failure cannot slip by unrecorded. The answer
    // is read straight after flush(), which relies on failure signals having been delivered by the
    // time it returns.
    QSignalSpy failed(&store, &PreferencesStore::writeFailed);
    change();
    store.flush();
    // Argument 0 of the signal is the key and argument 1 the reason; a failure for some other key
    // is a test error of its own.
    for (const auto& args : failed)
        EXPECT_EQ(args.at(0).toString(), key);
    return failed.isEmpty();
}

bool write(PreferencesStore& store, const QString& key, const QString& value)
{
    return rewritten(store, key, [&] { store.writeText(key, value); });
}

// Erasing a key that does not exist counts as success, as the first test below shows with
// `never_there`.
bool erase(PreferencesStore& store, const QString& key)
{
    return rewritten(store, key, [&] { store.erase(key); });
}

// Gives each test a temporary folder of its own, removed with the fixture, so no test sees
// another's file.
class PreferencesStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Two folder levels deep, so a test that begins with a write through the store also makes it
    // create `a` and `a/b`.
    QString path() const { return dir.filePath(QStringLiteral("a/b/preferences.json")); }
};

TEST_F(PreferencesStoreTest, WritesAPrivateCompactFileInCreationOrder)
{
    PreferencesStore store(path());
    EXPECT_FALSE(store.readText(QStringLiteral("auth_token")));

    EXPECT_TRUE(write(store, QStringLiteral("auth_token"), QStringLiteral("1|abc")));
    EXPECT_TRUE(write(store, QStringLiteral("user"), QStringLiteral(R"({"id":7,"name":"Zoë"})")));
    EXPECT_TRUE(write(store, QStringLiteral("selected_printer_url"), QStringLiteral("ipp://p")));
    EXPECT_TRUE(write(store, QStringLiteral("auth_token"), QStringLiteral("2|def"))); // keeps its place
    EXPECT_TRUE(erase(store, QStringLiteral("user")));
    EXPECT_TRUE(erase(store, QStringLiteral("never_there")));
    EXPECT_TRUE(write(store, QStringLiteral("user"), QStringLiteral("[]"))); // comes back last

    // Callers leave out the `station.` prefix, which the file carries. Values are JSON strings
    // even when their text is JSON itself, so `[]` is stored in quotes rather than as an array.
    EXPECT_EQ(
        readFile(path()),
        QByteArray(R"({"station.auth_token":"2|def","station.selected_printer_url":"ipp://p","station.user":"[]"})"));
    EXPECT_EQ(store.readText(QStringLiteral("auth_token")), QStringLiteral("2|def"));

    // The file holds a sign-in token: its owner alone may read it, and both folders made on the
    // way are closed to others as well.
    EXPECT_EQ(fileMode(path()), 0600);
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("a"))), 0700);
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("a/b"))), 0700);
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("preferences.json")});
}

TEST_F(PreferencesStoreTest, TextGoesOutAsUtf8WithoutEscapes)
{
    PreferencesStore store(path());
    write(store, QStringLiteral("user"), QString::fromUtf8("{\"name\":\"Zo\xC3\xAB \xE2\x82\xAC\"}"));
    EXPECT_EQ(readFile(path()), QByteArray("{\"station.user\":\"{\\\"name\\\":\\\"Zo\xC3\xAB \xE2\x82\xAC\\\"}\"}"));
}

TEST_F(PreferencesStoreTest, ReadsWhatAnEarlierRunWroteAndKeepsOtherMembers)
{
    writeFile(path(),
              R"({"other.theme":"dark","station.auth_token":"tok","n":[1,2],"station.user":"{}","station.count":3})");
    PreferencesStore store(path());
    EXPECT_EQ(store.readText(QStringLiteral("auth_token")), QStringLiteral("tok"));
    EXPECT_EQ(store.readText(QStringLiteral("user")), QStringLiteral("{}"));
    // Lookups stay among the `station.` members: neither the full name of the foreign member nor
    // its last part finds `dark`.
    EXPECT_FALSE(store.readText(QStringLiteral("other.theme")));
    EXPECT_FALSE(store.readText(QStringLiteral("theme")));
    // A value that is not a string reads as absent, and is not destroyed.
    EXPECT_FALSE(store.readText(QStringLiteral("count")));

    write(store, QStringLiteral("selected_printer_url"), QStringLiteral("ipp://q"));
    // The new member is appended, while the foreign string, the array and the number come back
    // unchanged and in their old places.
    EXPECT_EQ(readFile(path()),
              QByteArray(
                  R"({"other.theme":"dark","station.auth_token":"tok","n":[1,2],"station.user":"{}","station.count":3,)"
                  R"("station.selected_printer_url":"ipp://q"})"));
}

TEST_F(PreferencesStoreTest, AnswersFromMemoryOnly)
{
    writeFile(path(), R"({"station.auth_token":"first"})");
    PreferencesStore store(path());
    // No event loop runs between this write and the reads below, so the store has had no occasion
    // to take the new content in.
    writeFile(path(), R"({"station.auth_token":"changed behind our back"})");
    EXPECT_EQ(store.readText(QStringLiteral("auth_token")), QStringLiteral("first"));

    // Memory changes before the write completes.
    store.writeText(QStringLiteral("auth_token"), QStringLiteral("second"));
    EXPECT_EQ(store.readText(QStringLiteral("auth_token")), QStringLiteral("second"));
    store.erase(QStringLiteral("auth_token"));
    EXPECT_FALSE(store.readText(QStringLiteral("auth_token")));
}

TEST_F(PreferencesStoreTest, TheLoadIsDoneWhenTheStoreIsMadeAndLaterChangesArriveOnTheEventLoop)
{
    writeFile(path(), R"({"station.auth_token":"t","station.user":"u"})");
    PreferencesStore store(path());
    // No event loop has turned: the entries are there already.
    EXPECT_EQ(store.readText(QStringLiteral("auth_token")), QStringLiteral("t"));
    // Set up after the load, so that what it records are later changes.
    QSignalSpy changed(&store, &PreferencesStore::changed);
    // Another program's change is taken in, and named, on the event loop.
    writeFile(path(), R"({"station.auth_token":"t","station.selected_printer_url":"ipp://new"})");
    EXPECT_EQ(store.readText(QStringLiteral("selected_printer_url")), std::nullopt);
    // Two signals are due: `selected_printer_url` has appeared and `user` has gone. `auth_token`
    // kept its value and must not be named. Waiting for at least two, not exactly two, lets a
    // surplus signal show up in the key comparison below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 2; }, 5000));
    EXPECT_EQ(store.readText(QStringLiteral("selected_printer_url")), QStringLiteral("ipp://new"));
    EXPECT_EQ(store.readText(QStringLiteral("user")), std::nullopt);
    QStringList keys;
    for (const auto& args : changed)
        keys << args.at(0).toString();
    // Sorted because the order in which the two keys are announced is left open.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("selected_printer_url"), QStringLiteral("user")}));

    // A file half written or damaged by someone else changes nothing.
    changed.clear();
    writeFile(path(), R"({"station.auth_token":)");
    // There is no signal to wait for when nothing should happen, so the event loop is turned for a
    // fixed time in which the store could notice the damaged file.
    QTest::qWait(300);
    EXPECT_EQ(store.readText(QStringLiteral("auth_token")), QStringLiteral("t"));
    EXPECT_EQ(changed.count(), 0);
}

// Two stores on one file (a running station and a shell command): each
// rewrite changes only its own member in the file as it is then, so neither
// undoes the other's change, and members of other programs stay.
TEST_F(PreferencesStoreTest, TwoStoresOnOneFileKeepEachOthersChanges)
{
    writeFile(path(), R"({"other.theme":"dark"})");
    PreferencesStore station(path());
    PreferencesStore shell(path());
    EXPECT_TRUE(write(station, QStringLiteral("selected_printer_url"), QStringLiteral("ipp://a")));
    // `shell` opened the file before `station` wrote to it. Had it written out its own view,
    // `selected_printer_url` would be missing from the file checked below.
    EXPECT_TRUE(write(shell, QStringLiteral("board_routes"), QStringLiteral("[1]")));
    EXPECT_TRUE(write(station, QStringLiteral("auth_token"), QStringLiteral("tok")));
    EXPECT_EQ(readFile(path()),
              QByteArray(R"({"other.theme":"dark","station.selected_printer_url":"ipp://a",)"
                         R"("station.board_routes":"[1]","station.auth_token":"tok"})"));
    // The wait turns the event loop, through which a store hears of changes it did not make. The
    // condition looks at the value itself, so it does not matter how many signals lead up to it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return station.readText(QStringLiteral("board_routes")) == QStringLiteral("[1]"); }, 5000));
    EXPECT_TRUE(erase(shell, QStringLiteral("board_routes")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !station.readText(QStringLiteral("board_routes")); }, 5000));
    // Taking in the other store's erase must not disturb a key that this store wrote itself.
    EXPECT_EQ(station.readText(QStringLiteral("auth_token")), QStringLiteral("tok"));
    EXPECT_EQ(
        readFile(path()),
        QByteArray(R"({"other.theme":"dark","station.selected_printer_url":"ipp://a","station.auth_token":"tok"})"));
}

TEST(PreferencesWriters, RunOneWriter)
{
    // Only run as a child of the test below.
    const QString path = qEnvironmentVariable("STATION_TEST_PREFERENCES_WRITER");
    // In an ordinary run the variable is unset and the test skips itself; the parent test sets it
    // for its children.
    if (path.isEmpty())
        GTEST_SKIP() << "started by PreferencesWriters.ProcessesWritingAtOnceLoseNoChange";
    const QString key = qEnvironmentVariable("STATION_TEST_PREFERENCES_KEY");
    PreferencesStore store(path);
    // The 30 writes are queued without waiting in between, so each process keeps rewriting while
    // the others do. The last value is `29`, which the parent looks for.
    for (int i = 0; i < 30; ++i)
        store.writeText(key, QString::number(i));
    store.flush();
}

// Processes that write the same file at the same moment, each its own key
// many times: every key's last value is in the file at the end.
TEST(PreferencesWriters, ProcessesWritingAtOnceLoseNoChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // QProcess can be neither copied nor moved, so the vector holds pointers to the children.
    std::vector<std::unique_ptr<QProcess>> children;
    for (int n = 0; n < 4; ++n) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STATION_TEST_PREFERENCES_WRITER"), path);
        env.insert(QStringLiteral("STATION_TEST_PREFERENCES_KEY"), QStringLiteral("key%1").arg(n));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program again, with a filter that lets the child run the one
        // writer test.
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=PreferencesWriters.RunOneWriter")});
        children.push_back(std::move(child));
    }
    // The waiting begins after all four have been started; waiting inside the first loop would run
    // them one after another and the writes would never meet.
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(60000));
        // A skipped test exits with 0 too, so this check alone does not prove that a child wrote
        // anything; the values read below do.
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
    // A store opened after the children have ended loads what is really on disk.
    const PreferencesStore after(path);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(after.readText(QStringLiteral("key%1").arg(n)), QStringLiteral("29")) << n;
}

// An update works on the key's value in the file, not on what this store
// read when it opened: a change another process made meanwhile survives it,
// memory takes the file's outcome, and a refusal leaves file and memory as
// the file has them and says why.
TEST_F(PreferencesStoreTest, AnUpdateChangesTheFilesValueAndARefusalSaysWhy)
{
    const QString key = QStringLiteral("list");
    // The returned function holds its own copy of the item, so it does not depend on the caller's
    // string still existing when the store runs it.
    const auto append = [](const QString& item) {
        return [item](const std::optional<QString>& current) {
            PreferencesStore::Change change;
            // An absent value starts the list: nothing plus `a` gives `a`, and `a` plus `b` gives
            // `a,b`.
            change.value = current ? *current + QLatin1Char(',') + item : item;
            return change;
        };
    };
    PreferencesStore station(path());
    PreferencesStore shell(path());
    EXPECT_TRUE(rewritten(shell, key, [&] { shell.update(key, append(QStringLiteral("a"))); }));
    // `station` has not heard of "a" yet when it updates.
    EXPECT_TRUE(rewritten(station, key, [&] { station.update(key, append(QStringLiteral("b"))); }));
    // Had the function been given this store's own outdated view, the result would be `b` alone.
    // `a,b` shows that it received the value in the file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return station.readText(key) == QStringLiteral("a,b"); }, 5000))
        << station.readText(key).value_or("<none>").toStdString();
    EXPECT_EQ(readFile(path()), QByteArray(R"({"station.list":"a,b"})"));

    QSignalSpy failed(&station, &PreferencesStore::writeFailed);
    // Setting `refused` turns the update down, and the text arrives as the second argument of
    // writeFailed. `value` stays unset, which without a refusal would mean an erase, as the last
    // update of this test uses it.
    station.update(key, [](const std::optional<QString>& current) {
        PreferencesStore::Change change;
        change.refused = QStringLiteral("no c in ") + current.value_or(QString());
        return change;
    });
    station.flush();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("no c in a,b"));
    EXPECT_EQ(readFile(path()), QByteArray(R"({"station.list":"a,b"})"));

    // An erase by update, and the store that did not make it follows.
    EXPECT_TRUE(rewritten(shell, key, [&] { shell.update(key, [](const auto&) { return PreferencesStore::Change(); }); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !station.readText(key); }, 5000));
    // Removing the last member leaves an empty object, not an empty file.
    EXPECT_EQ(readFile(path()), QByteArray("{}"));
}

TEST(PreferencesUpdaters, RunOneUpdater)
{
    // Only run as a child of the test below.
    const QString path = qEnvironmentVariable("STATION_TEST_PREFERENCES_UPDATER");
    if (path.isEmpty())
        GTEST_SKIP() << "started by PreferencesUpdaters.ProcessesUpdatingOneKeyAtOnceLoseNoChange";
    const QString item = qEnvironmentVariable("STATION_TEST_PREFERENCES_ITEM");
    PreferencesStore store(path);
    QSignalSpy failed(&store, &PreferencesStore::writeFailed);
    // Joins with a space, which the parent splits on, so an item must not contain one.
    store.update(QStringLiteral("list"), [item](const std::optional<QString>& current) {
        PreferencesStore::Change change;
        change.value = current ? *current + QLatin1Char(' ') + item : item;
        return change;
    });
    store.flush();
    // A refused or failed write makes the child exit with an error, which the parent reports along
    // with the child's output.
    EXPECT_TRUE(failed.isEmpty());
}

// Read-change-write of one key from processes started together: with the
// lock around the whole of it, every process's item is in the file.
TEST(PreferencesUpdaters, ProcessesUpdatingOneKeyAtOnceLoseNoChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // Each process makes a single update, so the number of processes is what makes them compete
    // for the file.
    constexpr int Processes = 12;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int n = 0; n < Processes; ++n) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STATION_TEST_PREFERENCES_UPDATER"), path);
        env.insert(QStringLiteral("STATION_TEST_PREFERENCES_ITEM"), QStringLiteral("item%1").arg(n));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=PreferencesUpdaters.RunOneUpdater")});
        children.push_back(std::move(child));
    }
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
    const PreferencesStore after(path);
    // If the key is missing, the split yields one empty item, and the comparison below fails with
    // both lists printed.
    QStringList items = after.readText(QStringLiteral("list")).value_or(QString()).split(QLatin1Char(' '));
    // The items stand in the order in which the processes got their turn, which differs from run
    // to run.
    items.sort();
    QStringList expected;
    for (int n = 0; n < Processes; ++n)
        expected << QStringLiteral("item%1").arg(n);
    // Sorted as text like the list above, which puts `item10` before `item2`; in counting order
    // the two lists would not match.
    expected.sort();
    EXPECT_EQ(items, expected);
}

// Rewrites are not awaited one by one: the file must still end as the last
// change left memory, also when the store ends before they have landed.
TEST_F(PreferencesStoreTest, QueuedRewritesLandInTheOrderAsked)
{
    constexpr int Changes = 200;
    {
        // The inner block ends the store's life without a flush(), so its destructor has to finish
        // the queued rewrites before the file is read.
        PreferencesStore store(path());
        for (int i = 0; i < Changes; ++i) {
            store.writeText(QStringLiteral("auth_token"), QString::number(i));
            if (i % 3 == 0)
                store.erase(QStringLiteral("user"));
            else
                store.writeText(QStringLiteral("user"), QString::number(i));
        }
    }
    // The last step is 199, and 199 % 3 is 1, so it writes `user`. Step 198 erased that key, so it
    // is created anew and stands after `auth_token`, which keeps its place throughout.
    const QByteArray last = QByteArray::number(Changes - 1);
    EXPECT_EQ(readFile(path()), R"({"station.auth_token":")" + last + R"(","station.user":")" + last + R"("})");
}

// One file content that the store cannot use, and whether a copy must be kept. Content that does
// not parse as JSON may still hold something worth saving and is put aside; an empty file, or a
// complete JSON value that is not an object, is simply replaced by the next write.
struct DamagedCase
{
    const char* name;
    // The raw NUL row passes its length, since the bytes would otherwise end at the NUL: 24 before
    // it, the NUL itself, then a quote and a brace make 27.
    QByteArray content;
    bool keptAside;
};

TEST_F(PreferencesStoreTest, UnusableFilesOpenEmptyAndDamagedOnesAreKept)
{
    // clang-format off
    const DamagedCase cases[] = {
        {"empty file", "", false},
        {"array", R"(["station.auth_token","t"])", false},
        {"string", R"("station.auth_token")", false},
        {"truncated object", R"({"station.auth_token":"t","other":"keep me)", true},
        {"not JSON at all", "auth_token=t\n", true},
        {"invalid UTF-8", "{\"station.auth_token\":\"\xFF\"}", true},
        {"trailing garbage", R"({"station.auth_token":"t"} x)", true},
        {"number beyond a double", R"({"station.auth_token":"t","n":1e999})", true},
        {"100,000 levels deep", "{\"station.auth_token\":\"t\",\"n\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}", true},
        {"lone surrogate escape", R"({"station.auth_token":"\ud800"})", true},
        {"raw NUL", QByteArray("{\"station.auth_token\":\"t\0\"}", 27), true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that a copy put aside by one row is not counted in the
        // next.
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("preferences.json"));
        writeFile(file, c.content);
        // Must exist before the store does, because the load, and any report about it, happens in
        // the constructor.
        DiagnosticCapture diagnostics;
        PreferencesStore store(file);
        // Several rows contain a readable-looking token, yet nothing is salvaged from a file that
        // fails as a whole.
        EXPECT_FALSE(store.readText(QStringLiteral("auth_token")));

        const QStringList aside =
            QDir(here.path()).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        EXPECT_EQ(store.loadProblem().has_value(), c.keptAside);
        if (c.keptAside) {
            // Stops here if the copy is missing, because the next line takes the first entry of
            // the list.
            ASSERT_EQ(aside.size(), 1);
            const QString asidePath = here.filePath(aside[0]);
            EXPECT_EQ(readFile(asidePath), c.content);
            ASSERT_EQ(diagnostics.lines.size(), 1);
            // The message has to name the copy, or the user could not find it.
            EXPECT_TRUE(diagnostics.lines[0].contains(asidePath)) << diagnostics.lines[0].toStdString();
        } else {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(diagnostics.lines.isEmpty());
        }
        // The next write replaces the file with an object.
        EXPECT_TRUE(write(store, QStringLiteral("auth_token"), QStringLiteral("new")));
        EXPECT_EQ(readFile(file), QByteArray(R"({"station.auth_token":"new"})"));
    }
}

TEST_F(PreferencesStoreTest, LargeAndOddButValidValuesSurviveARewrite)
{
    const struct
    {
        const char* name;
        QByteArray file;
        QString token;
    } cases[] = {
        {"1 MiB token", "{\"station.auth_token\":\"" + QByteArray(1 << 20, 'x') + "\"}",
         QString(1 << 20, QLatin1Char('x'))},
        {"escaped NUL", R"({"station.auth_token":"a\u0000b"})", QString::fromUtf16(u"a\0b", 3)},
        {"surrogate pair escape", R"({"station.auth_token":"\ud83c\udfaf"})", QString::fromUtf8("\xF0\x9F\x8E\xAF")},
        {"deep but within bounds", R"({"station.auth_token":"t","n":[[[[[[[[[[]]]]]]]]]]})", QStringLiteral("t")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir here;
        const QString file = here.filePath(QStringLiteral("preferences.json"));
        writeFile(file, c.file);
        PreferencesStore store(file);
        EXPECT_FALSE(store.loadProblem());
        EXPECT_EQ(store.readText(QStringLiteral("auth_token")), c.token);
        // A rewrite keeps the value as it was read.
        EXPECT_TRUE(write(store, QStringLiteral("selected_printer_url"), QStringLiteral("ipp://p")));
        // The first store answers from memory, so it takes a second one to show that the value
        // also survived on disk.
        PreferencesStore again(file);
        EXPECT_EQ(again.readText(QStringLiteral("auth_token")), c.token);
    }
}

// The unreadable-file check itself; the test below runs it as a user that
// cannot read the file. `path` must exist and be unreadable to this process.
void checkUnreadableFileIsLeftAlone(const QString& path)
{
    DiagnosticCapture diagnostics;
    PreferencesStore store(path);
    EXPECT_FALSE(store.readText(QStringLiteral("auth_token")));
    // A failed ASSERT returns from this helper but not from the test that called it, and it
    // compiles here because the helper returns void.
    ASSERT_TRUE(store.loadProblem());
    EXPECT_TRUE(store.loadProblem()->startsWith(QLatin1String("the preferences file cannot be read (")))
        << qPrintable(*store.loadProblem());
    ASSERT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.lines[0].startsWith(QLatin1String("Preferences file cannot be read (")))
        << qPrintable(diagnostics.lines[0]);
    EXPECT_TRUE(diagnostics.lines[0].endsWith(path));

    // Signing in still works for this run, from memory; the file is not replaced.
    EXPECT_FALSE(write(store, QStringLiteral("auth_token"), QStringLiteral("new")));
    EXPECT_FALSE(erase(store, QStringLiteral("user")));
    EXPECT_EQ(store.readText(QStringLiteral("auth_token")), QStringLiteral("new"));
    // One line each for the load, the write and the erase.
    ASSERT_EQ(diagnostics.lines.size(), 3);
    EXPECT_TRUE(diagnostics.lines[1].startsWith(QLatin1String("Error saving preferences to disk: ")));
    // Neither a copy put aside nor a leftover temporary file may appear beside the original,
    // hidden files included.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(path).fileName()});
}

TEST(UnreadablePreferences, RunAsAnotherUser)
{
    // Only run as the child that the test below starts.
    const QString path = qEnvironmentVariable("STATION_TEST_UNREADABLE_PREFERENCES");
    if (path.isEmpty())
        GTEST_SKIP() << "started by UnreadablePreferences.AreKeptAndNeverOverwritten";
    checkUnreadableFileIsLeftAlone(path);
}

TEST(UnreadablePreferences, AreKeptAndNeverOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    const QByteArray content = R"({"station.auth_token":"keep","station.selected_printer_url":"ipp://mine","other":1})";
    writeFile(path, content);
    // File permissions do not stop root from reading, so the check has two routes: directly in
    // this process for an ordinary user, or in a child that has given up root.
    if (::geteuid() != 0) {
        // Takes reading away but leaves writing allowed, so it is the store's own restraint that
        // keeps the file as it was.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
        checkUnreadableFileIsLeftAlone(path);
        // Reading is given back for the final comparison of the content.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        // Root reads every file: the check runs as nobody, on a file that
        // belongs to root (0600) in nobody's own folder (a folder of
        // another user's would be refused before the file is looked at).
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        // Null when the system has no such user, hence the check before the fields are used.
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_TRUE(nobody);
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STATION_TEST_UNREADABLE_PREFERENCES"), path);
        // The inherited environment belongs to root; the child gets a home that it owns and no
        // runtime folder.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // setpriv changes the user and group, drops the supplementary groups and then runs this
        // test program with the one child test.
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=UnreadablePreferences.RunAsAnotherUser")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // If the child had skipped its test the exit code would still be 0, so the output must
        // also say that one test passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
    EXPECT_EQ(readFile(path), content);
}

TEST_F(PreferencesStoreTest, WriteFailuresSayWhyAndKeepTheNewStateInMemory)
{
    // The folder cannot be created: a plain file sits where it should be.
    writeFile(dir.filePath(QStringLiteral("a")), "not a folder");
    PreferencesStore store(path());
    // Capturing begins after the load, so the one line expected below comes from the failed write.
    DiagnosticCapture diagnostics;
    EXPECT_FALSE(write(store, QStringLiteral("auth_token"), QStringLiteral("t")));
    EXPECT_EQ(store.readText(QStringLiteral("auth_token")), QStringLiteral("t"));
    ASSERT_EQ(diagnostics.lines.size(), 1);
    EXPECT_TRUE(diagnostics.lines[0].startsWith(QLatin1String("Error saving preferences to disk: ")));
    EXPECT_FALSE(diagnostics.lines[0].contains(QLatin1String("t\""))); // never the value

    // The braces matter: with round ones the line would declare a function instead of a store.
    PreferencesStore nowhere{QString()};
    DiagnosticCapture more;
    EXPECT_FALSE(write(nowhere, QStringLiteral("auth_token"), QStringLiteral("secret")));
    EXPECT_FALSE(erase(nowhere, QStringLiteral("auth_token")));
    // With no path there is no system error to quote, so the write and the erase each log this
    // same fixed sentence.
    EXPECT_EQ(more.lines, QStringList(2, QStringLiteral("Unable to determine where to write preferences.")));
}

TEST_F(PreferencesStoreTest, AFailedRewriteIsReportedOnTheEventLoopWithItsKey)
{
    writeFile(dir.filePath(QStringLiteral("a")), "not a folder");
    PreferencesStore store(path());
    DiagnosticCapture diagnostics;
    QSignalSpy failed(&store, &PreferencesStore::writeFailed);
    store.writeText(QStringLiteral("auth_token"), QStringLiteral("secret-value"));
    EXPECT_TRUE(failed.isEmpty()); // never inside the call
    // Turns the event loop until the signal arrives, or fails after five seconds.
    ASSERT_TRUE(failed.wait(5000));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].at(0).toString(), QStringLiteral("auth_token"));
    const QString reason = failed[0].at(1).toString();
    EXPECT_FALSE(reason.isEmpty());
    // The reason is shown and logged, so the stored value must not appear in it.
    EXPECT_FALSE(reason.contains(QLatin1String("secret-value")));
    ASSERT_EQ(diagnostics.lines.size(), 1);
    EXPECT_EQ(diagnostics.lines[0], QStringLiteral("Error saving preferences to disk: ") + reason);
}

TEST_F(PreferencesStoreTest, RewritesAFileThatWasWorldReadable)
{
    writeFile(path(), R"({"station.auth_token":"t"})");
    // The file starts as 0644. The rewrite must end at 0600 and not carry the old permissions
    // over.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    PreferencesStore store(path());
    write(store, QStringLiteral("user"), QStringLiteral("{}"));
    EXPECT_EQ(fileMode(path()), 0600);
}

TEST(PreferencesStoreLocation, FollowsXdgDataHome)
{
    QTemporaryDir home;
    // The variable and both application names belong to the whole process, so they are saved here
    // and put back before the check, where later tests may depend on them.
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    const QString oldOrg = QCoreApplication::organizationName();
    const QString oldApp = QCoreApplication::applicationName();
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecot"));
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecot Printing Tool"));
    // Has to be asked while the replaced values are in force; the result is a plain string that
    // the restoring below does not affect.
    const QString path = PreferencesStore::defaultFilePath();
    qputenv("XDG_DATA_HOME", old);
    QCoreApplication::setOrganizationName(oldOrg);
    QCoreApplication::setApplicationName(oldApp);
    EXPECT_EQ(path, home.path() + QStringLiteral("/Brindlecot/Brindlecot Printing Tool/preferences.json"));
}

} // namespace
