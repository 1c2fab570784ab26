// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/rotating_log.h"

#include "core/diagnostics.h"
#include "core/diagnostics_log.h"
#include "core/log_categories.h"
#include "core/log_redaction.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Tests logging from the files on disk up to the lines the program writes: size limits, rotation,
// timestamps, hidden secrets, categories and levels. A line handed to Diagnostics goes to the
// console, to a listener if one is set, and with a timestamp to the attached RotatingLog; the
// tests read the result back with linesOf(), for which an unreadable file has no lines, or by
// catching standard output. The attached log, the listener and the filter rules are shared by the
// whole process, so a test that changes them puts them back before its own objects go.
QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(RotatingLog, KeepsTheNewestLinesInAFewBoundedFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("state/brindlecot-print-station");
    // At most 100 bytes to a file and three files in all, the current one included.
    RotatingLog log(folder, {100, 3});
    ASSERT_TRUE(log.open()) << log.error().toStdString();

    // 30 lines of 20 bytes: 5 to a file, so the oldest ones are long gone.
    for (int i = 0; i < 30; ++i)
        log.append(QStringLiteral("line %1 ........").arg(i, 2, 10, QLatin1Char('0')));

    // The list has to match exactly, so a fourth file left over from a rotation would fail here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({"station.log", "station.log.1", "station.log.2"}));
    QStringList kept;
    // path(0) is the current file and higher numbers are older, so counting down gives the lines
    // in the order they were written.
    for (int older = 2; older >= 0; --older) {
        EXPECT_LE(QFileInfo(log.path(older)).size(), 100) << older;
        kept += linesOf(log.path(older));
    }
    QStringList want;
    for (int i = 15; i < 30; ++i)
        want << QStringLiteral("line %1 ........").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(kept, want) << "the newest lines, in order, none lost between files";

    // The log names the account: its folder and files are the user's alone.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(QFileInfo(log.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(RotatingLog, ANewStartAppendsToTheLogOfTheLastOne)
{
    QTemporaryDir dir;
    {
        // The inner block ends the first log before the second opens the same folder, as with two
        // runs of the program.
        RotatingLog first(dir.path(), {1000, 2});
        ASSERT_TRUE(first.open());
        first.append("from the first start");
    }
    RotatingLog second(dir.path(), {1000, 2});
    ASSERT_TRUE(second.open());
    second.append("from the second start");
    // Had the second open() emptied the file or begun a new one, the first line would be missing
    // here.
    EXPECT_EQ(linesOf(second.path()), QStringList({"from the first start", "from the second start"}));
}

TEST(RotatingLog, AFolderThatCannotBeMadeIsReportedNotFatal)
{
    QTemporaryDir dir;
    // A plain file stands where a folder is needed. Unlike a folder without write permission, this
    // stops root too, so the test holds under any account.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    RotatingLog log(dir.filePath("file/below"));
    EXPECT_FALSE(log.open());
    EXPECT_FALSE(log.error().isEmpty());
    log.append("goes nowhere"); // and does not crash
}

TEST(DiagnosticsLog, EveryLineIsLoggedWithATimestampAndNoSecret)
{
    QTemporaryDir dir;
    RotatingLog log(dir.path());
    ASSERT_TRUE(log.open());
    RotatingLog* previous = Diagnostics::attachLog(&log);
    Diagnostics::line("Attempting to connect to: ws://127.0.0.1:6001/app/app-key?protocol=7");
    Diagnostics::line("Request failed: Authorization: Bearer 42|abc");
    // Diagnostics is given a plain pointer to a local object, so it has to be detached before the
    // test ends. The line after this one must not reach the file.
    Diagnostics::attachLog(previous);
    Diagnostics::line("after detaching");

    const QStringList lines = linesOf(log.path());
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // Group 2 is the time zone, Z or an offset, so the text of the line is group 3.
    const QRegularExpression stamped(R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)) (.*)$)");
    const auto first = stamped.match(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    // The whole address stays readable: the app key in it doesn't count as a secret.
    EXPECT_EQ(first.captured(3), "Attempting to connect to: ws://127.0.0.1:6001/app/app-key?protocol=7");
    EXPECT_FALSE(lines[1].contains("42|abc")) << lines[1].toStdString();
}

TEST(LogRedaction, HidesSecretValuesAndKeepsTheRest)
{
    // How much is hidden depends on the form. An authorization header loses the rest of the line,
    // "accept" included; a bare bearer loses the next word; a quoted value goes up to its closing
    // quote, past an escaped one; and a form value ends at the &. The word "Token" in a game's
    // name is no key and stays.
    const struct
    {
        const char* line;
        const char* want;
    } cases[] = {
        {"Authorization: Bearer 42|abc", "Authorization: [hidden]"},
        {"headers {\"authorization\": \"Bearer 42|abc\", \"accept\": \"json\"}",
         "headers {\"authorization\": [hidden]"},
        {"retrying with bearer 42|abc now", "retrying with bearer [hidden] now"},
        {R"(Login body: {"email":"ada@example.test","password":"correct horse"})",
         R"(Login body: {"email":"ada@example.test","password":"[hidden]"})"},
        {R"(stored {"auth_token": "42|a\"bc", "user": 7})", R"(stored {"auth_token": "[hidden]", "user": 7})"},
        {"form socket_id=1.2&channel_name=presence-user.7&token=xyz",
         "form socket_id=1.2&channel_name=presence-user.7&token=[hidden]"},
        {"password=hunter2&email=a@b", "password=[hidden]&email=a@b"},
        // Lines without secrets stay exactly as they are.
        {"Document printed successfully to Roll!", "Document printed successfully to Roll!"},
        {R"(User joined: {"user_id":"8","user_info":{"name":"Tablet"}})",
         R"(User joined: {"user_id":"8","user_info":{"name":"Tablet"}})"},
        {"Printing game: Token round", "Printing game: Token round"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactSecrets(QString::fromUtf8(c.line)), QString::fromUtf8(c.want)) << c.line;
}

// Standard output, caught in a file for as long as the capture lives.
class ConsoleCapture
{
public:
    explicit ConsoleCapture(const QString& path)
        : m_path(path)
    {
        // Text still in the buffer belongs to the real console and would otherwise end up in the
        // file.
        std::fflush(stdout);
        // Keeps a second handle on the real output, without which there would be no way back.
        m_saved = dup(STDOUT_FILENO);
        FILE* f = std::fopen(path.toLocal8Bit().constData(), "w");
        // Redirects the descriptor itself, so output that doesn't pass through the C stream is
        // caught as well. Descriptor 1 keeps the file open after the stream is closed below.
        dup2(fileno(f), STDOUT_FILENO);
        std::fclose(f);
    }
    ~ConsoleCapture() { restore(); }
    // Ends the capture: what is printed afterwards goes to the real console again. It restores
    // first because that flushes the last buffered text into the file about to be read.
    QString text()
    {
        restore();
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    void restore()
    {
        // Lets text() and the destructor both call this, as the second call finds nothing to do.
        if (m_saved < 0)
            return;
        // Has to happen while descriptor 1 still points to the file, or the end of the captured
        // text would appear on the console.
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    QString m_path;
    int m_saved = -1;
};

TEST(DiagnosticsLog, TheConsoleCopyIsRedactedLikeTheFile)
{
    QTemporaryDir dir;
    ConsoleCapture console(dir.filePath("stdout.txt"));
    Diagnostics::line(QStringLiteral("retrying with Authorization: Bearer 42|abc"));
    Diagnostics::line(QStringLiteral("Printing game: Token round"));
    const QString out = console.text();
    EXPECT_FALSE(out.contains("42|abc")) << out.toStdString();
    // The console copy carries no timestamp, unlike the line in the file.
    EXPECT_EQ(out, QStringLiteral("retrying with Authorization: [hidden]\nPrinting game: Token round\n"));
}

// The history thread logs beside the event loop: every line must arrive
// whole and once, also while the log rotates under them.
TEST(DiagnosticsLog, LinesFromTwoThreadsArriveWholeThroughRotations)
{
    QTemporaryDir dir;
    // Small files make the log rotate many times, and fifty of them leave room for everything. The
    // 800 lines take under 80 bytes each with their timestamps, about 62,000 in all, or some
    // sixteen files.
    RotatingLog log(dir.filePath("log"), {4000, 50});
    ASSERT_TRUE(log.open());
    ConsoleCapture console(dir.filePath("stdout.txt"));
    RotatingLog* previous = Diagnostics::attachLog(&log);

    constexpr int PerThread = 400;
    // Returns the body of a thread. The letter is captured by value, so each thread has its own,
    // and every line carries the letter, a running number and forty more of the letter.
    const auto writer = [](char who) {
        return [who] {
            for (int i = 0; i < PerThread; ++i)
                Diagnostics::line(QStringLiteral("%1 %2 ").arg(QChar(who)).arg(i, 4, 10, QLatin1Char('0'))
                                  + QString(40, QChar(who)));
        };
    };
    std::unique_ptr<QThread> a(QThread::create(writer('a')));
    std::unique_ptr<QThread> b(QThread::create(writer('b')));
    a->start();
    b->start();
    // Both threads have to be done before the log is detached, or their last lines would be
    // missing from the file.
    a->wait();
    b->wait();
    Diagnostics::attachLog(previous);

    // The tail has to be forty times the same letter, so two lines written into each other don't
    // match.
    const QRegularExpression whole(QStringLiteral("^([ab]) (\\d{4}) (a{40}|b{40})$"));
    // The two writers may mix in any order, but the numbers of each must run 0, 1, 2 without a
    // gap. A letter seen for the first time starts at 0 in the hash.
    const auto check = [&](const QStringList& lines, const char* where) {
        QHash<QChar, int> next;
        for (const QString& line : lines) {
            const auto m = whole.match(line);
            ASSERT_TRUE(m.hasMatch()) << where << ": garbled line " << line.toStdString();
            const QChar who = m.captured(1).at(0);
            ASSERT_EQ(m.captured(3).at(0), who) << where << ": " << line.toStdString();
            ASSERT_EQ(m.captured(2).toInt(), next[who]) << where << ": lost or repeated before " << line.toStdString();
            next[who]++;
        }
        // The loop can't notice lines missing at the end, so the totals are compared as well.
        EXPECT_EQ(next.value('a'), PerThread) << where;
        EXPECT_EQ(next.value('b'), PerThread) << where;
    };
    check(console.text().split('\n', Qt::SkipEmptyParts), "console");

    QStringList logged;
    // Begins with the oldest number the limit allows. Numbers that were never reached have no file
    // and add no lines.
    for (int older = 49; older >= 0; --older)
        for (const QString& line : linesOf(log.path(older)))
            logged << line.section(' ', 1); // without the timestamp
    check(logged, "log file");
}

// The level says how much a line matters, never how it reads: scripts and
// the end-to-end tests look for the same text whatever level it is written
// at, on the console and in the file. A debug line is detail and stays out
// until the logging rules ask for it.
TEST(DiagnosticsLog, EveryLevelWritesTheSameTextAndDebugWaitsForTheRules)
{
    QTemporaryDir dir;
    RotatingLog log(dir.filePath("log"), {4000, 2});
    ASSERT_TRUE(log.open());
    // The quotation marks are there on purpose: the text must come out without added quotes or
    // escapes.
    const QString text = QStringLiteral("\"%1\" could not be recorded: disk full");
    const struct
    {
        const char* level;
        // The level is fixed by the macro, so each case brings its own call.
        std::function<void(const QString&)> write;
        const char* rules; // nullptr: the categories' own defaults
        bool written;
    } cases[] = {
        {"warning", [](const QString& t) { qCWarning(lcHistory).noquote() << t; }, nullptr, true},
        {"info", [](const QString& t) { qCInfo(lcHistory).noquote() << t; }, nullptr, true},
        {"debug by default", [](const QString& t) { qCDebug(lcHistory).noquote() << t; }, nullptr, false},
        {"debug when asked", [](const QString& t) { qCDebug(lcHistory).noquote() << t; }, "station.history.debug=true",
         true},
        {"warning of a quieted category", [](const QString& t) { qCWarning(lcHistory).noquote() << t; },
         "station.history.warning=false", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const QString said = text.arg(QString::fromUtf8(c.level));
        QStringList heard;
        Diagnostics::Listener previousListener = Diagnostics::setListener([&](const QString& l) { heard << l; });
        RotatingLog* previousLog = Diagnostics::attachLog(&log);
        if (c.rules)
            QLoggingCategory::setFilterRules(QString::fromUtf8(c.rules));
        // Starts just before the write and ends at text() just after it, which keeps the test
        // framework's own output out of the comparison.
        ConsoleCapture console(dir.filePath("stdout.txt"));
        c.write(said);
        const QString out = console.text();
        // An empty set of rules brings the defaults back, so the next case doesn't inherit this
        // one's.
        QLoggingCategory::setFilterRules(QString());
        Diagnostics::attachLog(previousLog);
        Diagnostics::setListener(std::move(previousListener));

        const QString shown = QStringLiteral("History: ") + said;
        EXPECT_EQ(heard, c.written ? QStringList{shown} : QStringList{});
        EXPECT_EQ(out, c.written ? shown + QLatin1Char('\n') : QString());
        const QStringList logged = linesOf(log.path(0));
        // The file is kept through all the cases, so only its last line counts. When nothing was
        // written, that line is an earlier case's, and the level name inside the text tells the
        // two apart.
        EXPECT_EQ(!logged.isEmpty() && logged.last().section(' ', 1) == shown, c.written)
            << logged.join('\n').toStdString();
    }
}

// Stands for a category that isn't one of the station's own. Its messages must not reach the
// listener.
Q_LOGGING_CATEGORY(lcSomeoneElse, "qt.someone.else")

// Each line belongs to a logging category: its console prefix comes from the
// category, and QT_LOGGING_RULES (here the same rules set in code) quiet a
// category without touching the others.
TEST(DiagnosticsLog, CategoriesGiveTheirPrefixAndLoggingRulesQuietThem)
{
    QStringList lines;
    Diagnostics::Listener previous = Diagnostics::setListener([&](const QString& l) { lines << l; });
    const struct
    {
        // A reference, because Qt's logging categories can't be copied.
        const QLoggingCategory& category;
        const char* text;
        const char* shown;
    } cases[] = {
        {lcRealtime(), "dropped a frame", "Realtime: dropped a frame"},
        {lcWebSocket(), "Attempting to reconnect...", "WebSocket: Attempting to reconnect..."},
        {lcHistory(), "a print request could not be recorded", "History: a print request could not be recorded"},
        {lcPrinting(), "Failed to load printers: x", "Failed to load printers: x"},
        {lcConnection(), "Attempting to connect to: ws://h", "Attempting to connect to: ws://h"},
        {lcStation(), "Print station started", "Print station started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        lines.clear();
        Diagnostics::line(c.category, QString::fromUtf8(c.text));
        // Comparing the whole list also shows that each call is heard once. The first three
        // categories put a name before the text and the other three leave it bare.
        EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.shown)});
    }

    // Turns off the info level of one category. The line to lcRealtime() has to vanish and the one
    // to lcWebSocket() has to arrive.
    QLoggingCategory::setFilterRules(QStringLiteral("station.realtime.info=false"));
    lines.clear();
    Diagnostics::line(lcRealtime(), QStringLiteral("quiet"));
    Diagnostics::line(lcWebSocket(), QStringLiteral("still said"));
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(lines, QStringList{"WebSocket: still said"});

    // Qt's own messages, and anyone else's, are not the station's lines.
    lines.clear();
    // Goes through Qt's logging directly, as a library's message would, and not through
    // Diagnostics::line().
    qCInfo(lcSomeoneElse) << "not ours";
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    // The listener writes into the local list, so it has to be replaced before that list goes out
    // of scope.
    Diagnostics::setListener(std::move(previous));
}

} // namespace
