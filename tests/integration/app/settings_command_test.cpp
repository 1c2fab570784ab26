// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Runs the built print-station as a child process and checks its exit status, its standard output
// and its standard error, each kept apart. Most tests write a settings file into a temporary
// folder, pass its path with --env through runSettings, and compare the printed JSON or the
// message. The lookup-order test starts a copy of the program instead, because the folder the
// program sits in decides which file it finds.
struct Outcome
{
    // Stays -1 unless the program ended by itself, so a timeout or a crash cannot pass for the 0
    // or 2 the tests expect.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Blocks until the program ends. The arguments go to it as a list with no shell between, so spaces
// and quotes in them arrive unchanged.
Outcome runSettings(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(STATION_BINARY_DIR "/print-station"), args);
    Outcome r;
    // False for a program that could not be started as well as for one still running after 30
    // seconds; errorString tells which. ADD_FAILURE is used because gtest's ASSERT macros need a
    // function returning void.
    if (!p.waitForFinished(30000)) {
        ADD_FAILURE() << "print-station did not finish: " << p.errorString().toStdString();
        return r;
    }
    // QProcess's exit code means nothing after a crash, so the exit status is asked first.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

class SettingsCommand : public ::testing::Test
{
protected:
    // Returns the path so that a call can stand inside an argument list. The name is fixed: a test
    // has one such file at a time.
    QString write(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral(".env"));
        writeFile(path, text);
        return path;
    }
    // gtest builds a new fixture for each test, so each gets an empty folder, removed with the
    // fixture.
    QTemporaryDir dir;
};

TEST_F(SettingsCommand, PrintsPairsAndEffectiveValues)
{
    // One quirk to a line: CRLF endings, an export prefix, a comment after a closing quote, a
    // number with letters behind it, and a scheme in capitals. GREETING holds a backslash and an
    // n, which become a line feed, and takes in the API_BASE_URL set above it. The last line
    // repeats that key: the first value stands, and the pair is listed once.
    const QString env = write("# station settings\r\n"
                              "export API_BASE_URL=\"https://api.example.test\" # the API\r\n"
                              "NUXT_PUBLIC_PUSHER_PORT=6001abc\r\n"
                              "NUXT_PUBLIC_PUSHER_SCHEME=HTTPS\r\n"
                              "GREETING=\"h\xC3\xA9llo\\nworld from ${API_BASE_URL}\"\r\n"
                              "API_BASE_URL=http://ignored.example.test\r\n");
    const Outcome r = runSettings({"--env", env, "settings"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Json got = Json::parse(r.out);
    EXPECT_EQ(got["file"], env.toStdString());
    // The temporary path differs on every run, so it is checked by itself and removed before the
    // comparison with fixed text.
    got.erase("file");
    // The pairs keep the text as written, "6001abc", while the effective port is the number 6001.
    // HTTPS in capitals is passed through but leaves useTls false. Keys the file does not set show
    // their defaults.
    const Json want = Json::parse(R"({
        "pairs": [["API_BASE_URL", "https://api.example.test"],
                  ["NUXT_PUBLIC_PUSHER_PORT", "6001abc"],
                  ["NUXT_PUBLIC_PUSHER_SCHEME", "HTTPS"],
                  ["GREETING", "h\u00e9llo\nworld from https://api.example.test"]],
        "effective": {"API_BASE_URL": "https://api.example.test",
                      "NUXT_PUBLIC_PUSHER_APP_KEY": "brindle-dkey",
                      "NUXT_PUBLIC_PUSHER_HOST": "127.0.0.1",
                      "NUXT_PUBLIC_PUSHER_PORT": 6001,
                      "NUXT_PUBLIC_PUSHER_SCHEME": "HTTPS",
                      "NUXT_PUBLIC_PUSHER_APP_CLUSTER": "eu",
                      "PRINT_BURST_LIMIT": 60,
                      "STATION_GONE_AFTER_SECONDS": 75,
                      "TOKEN_IN_PREFERENCES_FILE": false,
                      "useTls": false}})");
    // ordered_json compares objects in key order, so this also pins the order in which the keys
    // are printed.
    EXPECT_EQ(got, want) << got.dump(2);
    // One JSON object on one line.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
}

TEST_F(SettingsCommand, TlsAndPortAsTheReadersTakeThem)
{
    const Outcome r = runSettings({"settings", "--env",
                                   write("NUXT_PUBLIC_PUSHER_SCHEME=https\n"
                                         "NUXT_PUBLIC_PUSHER_PORT=443\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json effective = Json::parse(r.out)["effective"];
    EXPECT_EQ(effective["NUXT_PUBLIC_PUSHER_PORT"], 443);
    // The JSON library holds 443 and 443.0 equal, so the type needs its own check.
    EXPECT_TRUE(effective["NUXT_PUBLIC_PUSHER_PORT"].is_number_integer());
    EXPECT_EQ(effective["useTls"], true);
}

TEST_F(SettingsCommand, MissingFileKeepsStandardOutputPureJson)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set only to be ignored: the default URL expected below shows that a missing file does not
    // let the process environment in.
    env.insert("API_BASE_URL", "https://from-the-environment.example.test");
    const Outcome r = runSettings({"--env", dir.filePath("missing.env"), "settings"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole of standard error is compared, so any further message fails the test.
    EXPECT_EQ(r.err, "Warning: .env file not found, using default API URL\n");
    const Json got = Json::parse(r.out);
    EXPECT_EQ(got["file"], nullptr);
    EXPECT_EQ(got["pairs"], Json::array());
    EXPECT_EQ(got["effective"]["API_BASE_URL"], "https://api.dev.brindlecot.com");
    EXPECT_EQ(got["effective"]["NUXT_PUBLIC_PUSHER_PORT"], 6001);
    EXPECT_EQ(got["effective"]["useTls"], false);
}

// An installed station has no .env beside it: it falls back to the user's
// file, then to the machine's. A copy of the program in a folder of its own
// stands in for /usr/bin.
TEST_F(SettingsCommand, SaysWhichFileItReadInLookupOrder)
{
    const QString bin = dir.filePath("bin");
    const QString program = bin + "/print-station";
    ASSERT_TRUE(QDir().mkpath(bin));
    // QFile::copy creates no folders, hence the mkpath before it. The copy also lets a .env be put
    // beside the program without touching the build folder.
    ASSERT_TRUE(QFile::copy(STATION_BINARY_DIR "/print-station", program));
    const QString userFile = dir.filePath("config/brindlecot-print-station/station.env");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile).absolutePath()));
    writeFile(userFile, "API_BASE_URL=https://user.example.test\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the user's lookup into the temporary folder; otherwise the settings of whoever runs
    // the test could be read.
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));

    auto settingsOf = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args + QStringList{"settings"});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return Json::parse(p.readAllStandardOutput().toStdString());
    };

    Json got = settingsOf({});
    EXPECT_EQ(got["file"], userFile.toStdString());
    EXPECT_EQ(got["effective"]["API_BASE_URL"], "https://user.example.test");

    // The user's file is still there, so this shows the nearer file winning, not merely being
    // found.
    writeFile(bin + "/.env", "API_BASE_URL=https://beside.example.test\n");
    got = settingsOf({});
    EXPECT_EQ(got["file"], (bin + "/.env").toStdString());
    EXPECT_EQ(got["effective"]["API_BASE_URL"], "https://beside.example.test");

    // All three files now exist. This one lies in neither looked-up folder, so only --env leads to
    // it.
    got = settingsOf({"--env", write("API_BASE_URL=https://chosen.example.test\n")});
    EXPECT_EQ(got["file"], dir.filePath(".env").toStdString());
    EXPECT_EQ(got["effective"]["API_BASE_URL"], "https://chosen.example.test");
}

TEST_F(SettingsCommand, HelpAndExtraArguments)
{
    const Outcome extra = runSettings({"--env", write("A=1\n"), "settings", "extra"});
    EXPECT_EQ(extra.exitCode, 2);
    EXPECT_EQ(extra.out, "");
    EXPECT_NE(extra.err.find("extra"), std::string::npos);

    const Outcome help = runSettings({"settings", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind from position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(help.out.rfind("Usage: print-station [--env FILE] settings", 0), 0u) << help.out;
}

// Every way in shares one command-line syntax: the same options before and
// after the command's name, the same statuses for the same mistakes.
TEST_F(SettingsCommand, EveryWayInParsesTheSameSyntax)
{
    const QString env = write("API_BASE_URL=https://after.example\n");
    const struct
    {
        QStringList args;
        int exitCode;
        // Looked for anywhere in the output, since "pairs" is not at the start of the JSON line.
        std::string outStart;
        // Must open standard error. An empty text matches anything, so such a row leaves that
        // stream unchecked.
        std::string errStart;
    } cases[] = {
        {{"--help"}, 0, "Usage: print-station [--env FILE] [COMMAND [ARGS]]", ""},
        {{"-h"}, 0, "Usage: print-station [--env FILE] [COMMAND [ARGS]]", ""},
        {{"--version"}, 0, "print-station 1.", ""},
        {{"-v"}, 0, "print-station 1.", ""},
        {{"bogus"}, 2, "", "print-station: unknown command 'bogus'"},
        {{"--bogus"}, 2, "", "print-station: unknown option '--bogus'"},
        {{"--env"}, 2, "", "print-station: --env needs a file name"},
        {{"settings", "--env"}, 2, "", "print-station: --env needs a file name"},
        {{"settings", "--bogus"}, 2, "", "print-station: unknown option '--bogus'"},
        {{"printers", "extra"}, 2, "", "print-station: 'printers' takes no arguments"},
        {{"printers", "--help"}, 0, "Usage: print-station [--env FILE] printers", ""},
        {{"render", "--help"}, 0, "Usage: print-station render", ""},
        {{"render", "--env", env, "--help"}, 0, "Usage: print-station render", ""},
        {{"print", "--help"}, 0, "usage: print-station print", ""},
        {{"print", "--sample"}, 2, "", "print-station print: a game and a printer are needed"},
        {{"print", "--sample", "--printer"}, 2, "", "print-station print: --printer needs a printer URL"},
        {{"print", "a.json", "b.json", "--printer", "ipp://x"},
         2,
         "",
         "print-station print: unexpected argument 'b.json'"},
        {{"--env", env, "settings"}, 0, "\"pairs\":[[\"API_BASE_URL\",\"https://after.example\"]]", ""},
        {{"settings", "--env", env}, 0, "\"pairs\":[[\"API_BASE_URL\",\"https://after.example\"]]", ""},
        {{"--env=" + env, "settings"}, 0, "\"pairs\":[[\"API_BASE_URL\",\"https://after.example\"]]", ""},
    };
    for (const auto& c : cases) {
        // Names the failing row's arguments; the EXPECTs below let the remaining rows run.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = runSettings(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.out.find(c.outStart), std::string::npos) << r.out;
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
    }
}

} // namespace
