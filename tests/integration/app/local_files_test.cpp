// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// Whichever way in runs first on a fresh account, the station's folders and
// its history are the user's alone: they hold player names, printer
// addresses and, without a keyring, the sign-in.
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct FirstCommand
{
    const char* name;
    QStringList args;
    bool makesHistory;
};

class FirstCommandTest : public ::testing::TestWithParam<FirstCommand>
{ };

TEST_P(FirstCommandTest, LeavesTheDataFolderAndTheHistoryPrivate)
{
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("share"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A shell with an ordinary umask starts it.
    p.start("sh",
            QStringList{"-c", "umask 022; exec \"$0\" \"$@\"", QStringLiteral(STATION_BINARY_DIR "/print-station")}
                + GetParam().args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();

    const QString data = home.filePath("share/Brindlecot/Brindlecot Printing Tool");
    EXPECT_EQ(fileMode(home.filePath("share/Brindlecot")), 0700) << out.toStdString();
    EXPECT_EQ(fileMode(data), 0700);
    if (GetParam().makesHistory) {
        EXPECT_EQ(fileMode(data + "/print-history.sqlite"), 0600);
        for (const QString& name : QDir(data).entryList({"print-history.sqlite*"}, QDir::Files))
            EXPECT_EQ(fileMode(data + "/" + name), 0600) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(LocalFiles, FirstCommandTest,
                         ::testing::Values(FirstCommand{"History", {"history"}, true},
                                           FirstCommand{"HistoryAsJson", {"history", "--json"}, true},
                                           FirstCommand{"Station", {"--self-test"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
