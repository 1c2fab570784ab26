// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/private_files.h"
#include "core/rotating_log.h"

#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds the private folder and file helpers against a real file system: what they make or take
// over must end as 0700 or 0600, and links or other users' folders must be refused with a reason
// that names the path. folderFacts() reads the state of a path and privateFolderProblem() judges
// it, so the rules can also be tried with made-up facts. RotatingLog is tested along with them
// because it writes into such a folder and has to refuse the same ones. The umask belongs to the
// whole process, so the test that changes it sets it back, and the test with a second user runs
// only as root.
TEST(PrivateFiles, FoldersAndFilesAreTheOwnersAloneWhoeverMadeThemFirst)
{
    // With this mask a plainly made folder would come out as 0755 and a plain file as 0644, so the
    // modes below show that the helpers set their own.
    const mode_t oldMask = ::umask(022); // an ordinary session's
    QTemporaryDir dir;
    // New: every missing level 0700.
    QString error;
    ASSERT_TRUE(makePrivateFolder(dir.filePath("data/Brindlecot/Station"), &error)) << error.toStdString();
    EXPECT_EQ(fileMode(dir.filePath("data")), 0700);
    EXPECT_EQ(fileMode(dir.filePath("data/Brindlecot/Station")), 0700);
    ASSERT_TRUE(makePrivateFile(dir.filePath("data/Brindlecot/Station/print-history.sqlite"), &error));
    EXPECT_EQ(fileMode(dir.filePath("data/Brindlecot/Station/print-history.sqlite")), 0600);

    // Left readable by an earlier version: made private, contents kept.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("old/Station")));
    ::chmod(QFile::encodeName(dir.filePath("old/Station")).constData(), 0755);
    QFile file(dir.filePath("old/Station/print-history.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    ::chmod(QFile::encodeName(file.fileName()).constData(), 0644);
    // Both exist already, so this time nothing is created: 0755 has to become 0700 and 0644 become
    // 0600.
    ASSERT_TRUE(makePrivateFolder(dir.filePath("old/Station"), &error));
    ASSERT_TRUE(makePrivateFile(file.fileName(), &error));
    EXPECT_EQ(fileMode(dir.filePath("old/Station")), 0700);
    EXPECT_EQ(fileMode(file.fileName()), 0600);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept");

    // A file where the folder should be, a link where the file should be.
    EXPECT_FALSE(makePrivateFolder(file.fileName() + "/sub", &error));
    // The link points to a file that has just passed as private, so the refusal can only be due to
    // the link itself.
    ASSERT_TRUE(QFile::link(file.fileName(), dir.filePath("old/link.sqlite")));
    EXPECT_FALSE(makePrivateFile(dir.filePath("old/link.sqlite"), &error)) << "never through a link";
    ::umask(oldMask);
}

// A shared sticky folder (an XDG_STATE_HOME in /tmp) where another user made
// the station's folder first, with links to the victim's files in it: the
// station refuses the folder (naming it), appends to none of the files, and
// leaves a link in a folder of its own unfollowed too.
TEST(PrivateFiles, FoldersAnotherUserMadeAndLinksAreRefusedNamingThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder as another user takes root (setpriv); CI runs as root";
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared");
    // The temporary folder starts out open to its owner alone. It gets 0755 so that nobody can
    // reach the shared one, which gets 01777 like /tmp.
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    // Mode 0644 lets nobody read the file but not write it. Only the test's own process, as root,
    // could change it through a planted link.
    const QString victim = dir.filePath("victim-bashrc");
    writeFile(victim, "echo hello\n");
    ::chmod(QFile::encodeName(victim).constData(), 0644);

    struct Case
    {
        const char* what;
        QString folder; // the station's folder, as nobody left it
        const char* make; // nobody's shell script, $0 the folder
        QString said; // in the reason
    } cases[] = {
        {"nobody's folder, open to all, a link for the log", shared + "/brindlecot-print-station",
         "mkdir -m 0777 \"$0\" && ln -s \"$1\" \"$0/station.log\"", "belongs to another user (uid 65534)"},
        {"nobody's folder, private", shared + "/other/brindlecot-print-station",
         "mkdir -p -m 0700 \"$0\"", "belongs to another user (uid 65534)"},
        {"the station's folder under a folder of nobody's", shared + "/theirs/brindlecot-print-station",
         "mkdir -m 0777 \"$(dirname \"$0\")\"", "theirs belongs to another user (uid 65534)"},
        {"a link in the folder's place", shared + "/link/brindlecot-print-station",
         "mkdir -m 0777 \"$(dirname \"$0\")\" && ln -s /tmp \"$0\"", "is a symbolic link"},
    };
    // Each round lets nobody prepare the place first, then checks the helper, the log and the
    // untouched file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess nobody;
        nobody.setProcessChannelMode(QProcess::MergedChannels);
        // All three ids are dropped, or the script would keep root's groups. The arguments after
        // the script become $0 and $1, the folder and the victim file, so no path has to be quoted
        // into the script text.
        nobody.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "sh", "-c", c.make, c.folder,
                                 victim});
        ASSERT_TRUE(nobody.waitForFinished(10000));
        // If the script failed there would be no foreign folder, and a refusal below would prove
        // nothing. The merged channels bring its error output into this message.
        ASSERT_EQ(nobody.exitCode(), 0) << nobody.readAll().toStdString();

        QString error;
        EXPECT_FALSE(makePrivateFolder(c.folder, &error));
        EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
        // The log is given the folder without being told of the refusal above. It has to find the
        // problem itself, and an append after the failed open must write nowhere.
        RotatingLog log(c.folder);
        EXPECT_FALSE(log.open());
        // A line that would run as a command if it ended up in a shell's start-up file.
        log.append("$(touch /tmp/owned)");
        EXPECT_EQ(readFile(victim), "echo hello\n");
    }

    // In a folder of the station's own, a link in the log's place is not
    // followed either.
    const QString own = dir.filePath("own");
    QString error;
    ASSERT_TRUE(makePrivateFolder(own, &error)) << error.toStdString();
    // The folder is in order this time, so the refusal has to come from the check on the log file.
    ASSERT_TRUE(QFile::link(victim, own + "/station.log"));
    RotatingLog log(own);
    EXPECT_FALSE(log.open());
    EXPECT_EQ(log.error(), own + "/station.log is a symbolic link");
    log.append("$(touch /tmp/owned)");
    EXPECT_EQ(readFile(victim), "echo hello\n");
}

TEST(PrivateFiles, AFolderIsPrivateOnlyWhenItIsTheUsersWithMode0700)
{
    // A fixed number, not the real user's, so the table reads the same whoever runs the test.
    // Root's folder is another user's too, and a tighter mode such as 0500 is refused as well,
    // since only 0700 will do.
    const unsigned me = 1000;
    // clang-format off
    const struct { const char* name; FolderFacts facts; const char* problem; } cases[] = {
        {"the user's, 0700",          {true, true,  false, me,   0700}, nullptr},
        {"another user's, 0700",      {true, true,  false, 1001, 0700}, "/run/x belongs to another user (uid 1001)"},
        {"root's, 0700",              {true, true,  false, 0,    0700}, "/run/x belongs to another user (uid 0)"},
        {"the user's, 0755",          {true, true,  false, me,   0755}, "/run/x has mode 0755, not 0700"},
        {"the user's, 0777 sticky",   {true, true,  false, me,   01777}, "/run/x has mode 1777, not 0700"},
        {"the user's, 0500",          {true, true,  false, me,   0500}, "/run/x has mode 0500, not 0700"},
        {"a link to the user's",      {true, false, true,  me,   0777}, "/run/x is a symbolic link"},
        {"a file",                    {true, false, false, me,   0700}, "/run/x is not a folder"},
        {"missing",                   {false, false, false, 0,   0},    "/run/x does not exist"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No value means no problem. Otherwise the text starts with the path given here, and the
        // mode is printed in octal with four digits, 01777 as 1777 and 0755 as 0755.
        const auto problem = privateFolderProblem(QStringLiteral("/run/x"), c.facts, me);
        if (c.problem)
            EXPECT_EQ(problem, QString::fromUtf8(c.problem));
        else
            EXPECT_EQ(problem, std::nullopt);
    }
}

TEST(PrivateFiles, FactsComeFromTheFolderItselfNotWhereALinkPoints)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkdir(dir.filePath("real")));
    ::chmod(QFile::encodeName(dir.filePath("real")).constData(), 0700);
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("link")));
    // A snapshot: the later change of mode doesn't reach it, which is why the last check reads the
    // facts again.
    const FolderFacts real = folderFacts(dir.filePath("real"));
    EXPECT_EQ(privateFolderProblem("real", real, ::geteuid()), std::nullopt);
    EXPECT_EQ(real.mode, 0700);
    // Facts taken through the link would describe the real folder, which is in order, and the link
    // would go unnoticed.
    EXPECT_TRUE(folderFacts(dir.filePath("link")).isLink);
    ::chmod(QFile::encodeName(dir.filePath("real")).constData(), 0750);
    EXPECT_EQ(privateFolderProblem("real", folderFacts(dir.filePath("real")), ::geteuid()),
              QStringLiteral("real has mode 0750, not 0700"));
}

} // namespace
