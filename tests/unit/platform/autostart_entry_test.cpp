// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the autostart entry of the station program, from choosing the command to the file on
// disk. One group of tests switches an entry on and off in a temporary folder, reads the file
// back, and has desktop-file-validate judge it. Another works on strings alone, comparing the
// escaped Exec value with the text that would be written. The command choice runs against a fake
// file system made of two callbacks, so installed programs and writable folders can be simulated;
// a last test uses the real one.
QString execLine(const QString& text)
{
    return QRegularExpression("^Exec=(.*)$", QRegularExpression::MultilineOption).match(text).captured(1);
}

TEST(AutostartEntry, SwitchingOnWritesAValidEntryAndOffRemovesIt)
{
    // The nested folder does not exist, so setEnabled(true) has to create it before writing.
    QTemporaryDir dir;
    const QString folder = dir.filePath("config/autostart"); // not there yet
    AutostartEntry entry(folder, QStringList{"/usr/bin/print-station"});
    EXPECT_FALSE(entry.isEnabled());

    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_EQ(entry.path(), folder + "/com.brindlecot.PrintStation.desktop");
    QProcess validate;
    validate.start("desktop-file-validate", {entry.path()});
    // waitForFinished() also returns false when the program could not be started, so a machine
    // without the validator stops here instead of passing.
    ASSERT_TRUE(validate.waitForFinished(20000)) << "desktop-file-validate is installed by scripts/install-deps.sh";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    // Output can come with exit code 0, so it is checked separately. The readAll() above runs only
    // when its expectation fails, so on success nothing has been consumed yet.
    EXPECT_EQ(validate.readAllStandardOutput(), "");

    ASSERT_TRUE(entry.setEnabled(true)); // again: still one valid entry
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"com.brindlecot.PrintStation.desktop"});

    ASSERT_TRUE(entry.setEnabled(false));
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_FALSE(QFile::exists(entry.path()));
    EXPECT_TRUE(entry.setEnabled(false)) << "switching off what is off is no failure";
}

// Edits the written file as a desktop session would, then asks the same object again: isEnabled()
// has to go by the file's current content, not by the last setEnabled() call or the file's mere
// existence.
TEST(AutostartEntry, AnEntrySwitchedOffByTheSessionReadsAsOff)
{
    QTemporaryDir dir;
    AutostartEntry entry(dir.path(), QStringList{"/usr/bin/print-station"});
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        ASSERT_TRUE(entry.setEnabled(true));
        QFile f(entry.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        // The match is on the exact line, newline included. If the entry stopped writing it, the
        // text would stay unchanged and the expectation below would fail. In the Hidden pass the
        // GNOME key is gone, so Hidden=true alone has to count as off.
        text.replace("X-GNOME-Autostart-enabled=true\n", QString::fromLatin1(off) + "\n");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        // Closing flushes the buffered text to disk, where isEnabled() looks for it.
        f.close();
        EXPECT_FALSE(entry.isEnabled()) << off;
    }
}

TEST(AutostartEntry, ExecIsWrittenAsTheDesktopEntryRulesSay)
{
    // The Exec= line as it stands in the file: quoting and %% first, then
    // the file's own backslash escape.
    // clang-format off
    const struct { const char* name; QStringList args; const char* exec; } cases[] = {
        {"plain path",             {"/usr/bin/print-station"}, "/usr/bin/print-station"},
        {"space",                  {"/home/ada/Brindlecot Station/print-station"}, R"("/home/ada/Brindlecot Station/print-station")"},
        {"percent, no reserved",   {"/opt/100%/print-station"}, "/opt/100%%/print-station"},
        {"space and percent",      {"/home/ada/my 100% build/print-station"}, R"("/home/ada/my 100%% build/print-station")"},
        {"dollar",                 {"/opt/a$b/print-station"}, R"("/opt/a\\$b/print-station")"},
        {"backtick and backslash", {"/opt/a`b\\c/print-station"}, R"("/opt/a\\`b\\\\c/print-station")"},
        {"--env with a quote",     {"/usr/bin/print-station", "--env", "/home/ada/\"venue\".env"},
                                   R"(/usr/bin/print-station --env "/home/ada/\\"venue\\".env")"},
        {"--env plain",            {"/usr/bin/print-station", "--env", "/etc/station.env"},
                                   "/usr/bin/print-station --env /etc/station.env"},
        {"single quote",           {"/opt/ada's/print-station"}, R"("/opt/ada's/print-station")"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two layers of escaping show in the dollar case: quoting turns a$b into a\$b, and the
        // file's escape doubles that backslash to a\\$b. A literal backslash goes from one to two
        // to four. A percent sign is doubled but does not by itself call for quotes.
        EXPECT_EQ(AutostartEntry::execValue(c.args), QString::fromUtf8(c.exec));
        const AutostartEntry entry("/unused", c.args);
        EXPECT_EQ(execLine(entry.text()), QString::fromUtf8(c.exec));
        EXPECT_TRUE(entry.problem().isEmpty());
    }
    // No desktop entry can carry a line break or a tab in an argument.
    for (const QString& bad : {QStringLiteral("/opt/a\nb/print-station"), QStringLiteral("/opt/a\tb/x")}) {
        EXPECT_EQ(AutostartEntry::execValue({bad}), std::nullopt);
        // The folder exists, so the refusal comes from the argument and not from a missing place
        // to write.
        AutostartEntry entry(QDir::tempPath(), QStringList{bad});
        EXPECT_FALSE(entry.problem().isEmpty());
        EXPECT_FALSE(entry.setEnabled(true));
    }

    // desktop-file-validate agrees with the quoting of the hardest case.
    QTemporaryDir dir;
    AutostartEntry hard(dir.path(),
                        QStringList{"/home/ada/my 100% build/print-station", "--env", "/home/ada/\"venue\" $1.env"});
    ASSERT_TRUE(hard.setEnabled(true));
    QProcess validate;
    validate.start("desktop-file-validate", {hard.path()});
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
}

// The installed program wins even if the running one lies in a writable folder. Only without it is
// the running program considered, and then a folder open to everyone yields a problem and no
// arguments.
TEST(AutostartEntry, StartsTheInstalledProgramOrARunningOneNoOtherUserCanReplace)
{
    // clang-format off
    const struct {
        const char* name;
        bool installed;
        const char* running;
        const char* worldWritable; // a folder every user may write to, or none
        const char* env;
        QStringList args;
        const char* problem;
    } cases[] = {
        {"installed: the package's program", true, "/tmp/build/print-station", "/tmp", "",
         {"/usr/bin/print-station"}, nullptr},
        {"installed, --env carried", true, "/usr/bin/print-station", nullptr, "/etc/venue.env",
         {"/usr/bin/print-station", "--env", "/etc/venue.env"}, nullptr},
        {"not installed: the running one", false, "/home/ada/build/print-station", nullptr, "/home/ada/v.env",
         {"/home/ada/build/print-station", "--env", "/home/ada/v.env"}, nullptr},
        {"not installed, built under /tmp", false, "/tmp/build/print-station", "/tmp", "", {},
         "/tmp/build/print-station lies in /tmp, which every user may change"},
        {"not installed, world-writable build folder", false, "/home/ada/shared/print-station", "/home/ada/shared", "", {},
         "/home/ada/shared/print-station lies in /home/ada/shared, which every user may change"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AutostartEntry::FileSystem fs;
        QStringList asked;
        fs.isExecutable = [&](const QString& p) { return c.installed && p == "/usr/bin/print-station"; };
        // Records each folder asked about, so the test can check how far up the search went.
        fs.isWorldWritableFolder = [&](const QString& p) {
            asked << p;
            return c.worldWritable && p == QString::fromUtf8(c.worldWritable);
        };
        const auto command = AutostartEntry::commandFor(QString::fromUtf8(c.running), QString::fromUtf8(c.env), fs);
        EXPECT_EQ(command.args, c.args);
        if (c.problem) {
            EXPECT_TRUE(command.problem.startsWith(QString::fromUtf8(c.problem))) << command.problem.toStdString();
        } else {
            EXPECT_EQ(command.problem, QString());
        }
        // Only a running program that is accepted must have had its whole path checked: for
        // /home/ada/build that means going on past /home to the root. A refusal may end the search
        // at the first bad folder.
        if (!c.installed && !c.problem)
            EXPECT_TRUE(asked.contains("/")) << "every folder up to / is looked at";
    }
    // A relative --env is made absolute: the session starts it elsewhere.
    AutostartEntry::FileSystem installed{[](const QString&) { return true; }, [](const QString&) { return false; }};
    // The path is the last argument, after --env. Run from /work, venue.env has to become
    // /work/venue.env.
    EXPECT_EQ(AutostartEntry::commandFor("/usr/bin/print-station", "venue.env", installed).args.last(),
              QDir::current().absoluteFilePath("venue.env"));
}

TEST(AutostartEntry, TheRealFileSystemRefusesAProgramUnderTheTemporaryFolder)
{
    // With the package present the command would have no problem to report, whatever the running
    // path.
    if (QFileInfo::exists(AutostartEntry::InstalledProgram))
        GTEST_SKIP() << "the package is installed: its program is chosen";
    QTemporaryDir config;
    // Points the user's configuration folder at a temporary one, so the test stays out of the real
    // autostart folder.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Nothing creates this program; the refusal rests on the permissions of /tmp, which is
    // normally writable by every user.
    AutostartEntry entry = AutostartEntry::forCurrentUser("/tmp/somewhere/print-station", QString());
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(entry.problem().contains("which every user may change")) << entry.problem().toStdString();
    EXPECT_FALSE(entry.setEnabled(true));
    EXPECT_FALSE(QFile::exists(entry.path()));
}

} // namespace
