#include "platform/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString execLine(const QString& text)
{
    return QRegularExpression("^Exec=(.*)$", QRegularExpression::MultilineOption).match(text).captured(1);
}

TEST(AutostartEntry, SwitchingOnWritesAValidEntryAndOffRemovesIt)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("config/autostart"); // not there yet
    AutostartEntry entry(folder, "/usr/bin/print-station");
    EXPECT_FALSE(entry.isEnabled());

    ASSERT_TRUE(entry.setEnabled(true));
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_EQ(entry.path(), folder + "/com.brindlecot.PrintStation.desktop");
    QProcess validate;
    validate.start("desktop-file-validate", {entry.path()});
    ASSERT_TRUE(validate.waitForFinished(20000)) << "desktop-file-validate is installed by scripts/install-deps.sh";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    EXPECT_EQ(validate.readAllStandardOutput(), "");

    ASSERT_TRUE(entry.setEnabled(true)); // again: still one valid entry
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"com.brindlecot.PrintStation.desktop"});

    ASSERT_TRUE(entry.setEnabled(false));
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_FALSE(QFile::exists(entry.path()));
    EXPECT_TRUE(entry.setEnabled(false)) << "switching off what is off is no failure";
}

TEST(AutostartEntry, AnEntrySwitchedOffByTheSessionReadsAsOff)
{
    QTemporaryDir dir;
    AutostartEntry entry(dir.path(), "/usr/bin/print-station");
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        ASSERT_TRUE(entry.setEnabled(true));
        QFile f(entry.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        text.replace("X-GNOME-Autostart-enabled=true\n", QString::fromLatin1(off) + "\n");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        EXPECT_FALSE(entry.isEnabled()) << off;
    }
}

TEST(AutostartEntry, ProgramPathsAreQuotedAsTheDesktopEntryRulesSay)
{
    const struct
    {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/print-station", "/usr/bin/print-station"},
        {"/home/ada/Brindlecot Station/print-station", R"("/home/ada/Brindlecot Station/print-station")"},
        {"/opt/a$b/print-station", R"("/opt/a\\$b/print-station")"},
    };
    for (const auto& c : cases) {
        const AutostartEntry entry("/unused", QString::fromUtf8(c.program));
        EXPECT_EQ(execLine(entry.text()), QString::fromUtf8(c.exec)) << c.program;
    }
    // And desktop-file-validate agrees with the quoting.
    QTemporaryDir dir;
    AutostartEntry spaced(dir.path(), "/home/ada/Brindlecot Station/print-station");
    ASSERT_TRUE(spaced.setEnabled(true));
    QProcess validate;
    validate.start("desktop-file-validate", {spaced.path()});
    ASSERT_TRUE(validate.waitForFinished(20000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
}

} // namespace
