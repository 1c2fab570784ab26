// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/settings.h"

#include "diagnostic_capture.h"
#include "qstring_printer.h"
#include "test_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Compared as a whole line, so any change to the wording of the warning has to be made here too.
const QString Warning = QStringLiteral("Warning: .env file not found, using default API URL");

// A snapshot of what the getters return, so that a case can state one full set of values and a
// setting that changes by accident is noticed.
struct Effective
{
    QString apiBaseUrl;
    QString appKey;
    QString host;
    int port;
    QString scheme;
    bool useTls;
    QString cluster;
};

// Fills Effective by position. Most fields are strings, so a swapped pair would still compile;
// keep this order equal to the declaration.
Effective effectiveOf(const Settings& s)
{
    return {s.apiBaseUrl(),   s.pusherAppKey(), s.pusherHost(),   s.pusherPort(),
            s.pusherScheme(), s.useTls(),       s.pusherCluster()};
}

// Uses EXPECT throughout, so that one run reports each field that differs, and the trace adds the
// case name to every message.
void expectEffective(const Effective& got, const Effective& want, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(got.apiBaseUrl, want.apiBaseUrl);
    EXPECT_EQ(got.appKey, want.appKey);
    EXPECT_EQ(got.host, want.host);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.scheme, want.scheme);
    EXPECT_EQ(got.useTls, want.useTls);
    EXPECT_EQ(got.cluster, want.cluster);
}

// Built on first use: the defaults are statics of another file.
const Effective& defaults()
{
    // The URL and the key come from the constants, while host, port, scheme, TLS and cluster are
    // spelled out, so a change to one of those built-in values fails here.
    static const Effective d = {
        Settings::DefaultApiBaseUrl, Settings::DefaultPusherAppKey, "127.0.0.1", 6001, "http", false, "eu"};
    return d;
}

// Works on its own copy, so the shared defaults stay untouched. The plain function pointer accepts
// only lambdas that capture nothing.
Effective with(Effective e, void (*change)(Effective&))
{
    change(e);
    return e;
}

class SettingsFiles : public ::testing::Test
{
protected:
    // Gives each call a new file name, env-1, env-2 and so on, so the files of one table can exist
    // together. It takes raw bytes because some cases are deliberately not valid UTF-8.
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("env-%1").arg(++count));
        writeFile(path, bytes);
        return path;
    }
    // Made anew for each test and removed with its contents when the fixture is destroyed, so
    // paths must not outlive the test.
    QTemporaryDir dir;
    int count = 0;
};

TEST(SettingsDefaults, ChosenValuesHaveTheDocumentedShape)
{
    EXPECT_TRUE(Settings::DefaultApiBaseUrl.startsWith("https://"));
    EXPECT_FALSE(Settings::DefaultApiBaseUrl.endsWith('/'));
    const QString key = Settings::DefaultPusherAppKey;
    // Checks the form and not the value: twelve characters, one hyphen, no capitals.
    EXPECT_EQ(key.size(), 12);
    EXPECT_EQ(key.count('-'), 1);
    EXPECT_EQ(key, key.toLower());
}

// Files that leave the station on its defaults, with the one warning line.
TEST_F(SettingsFiles, UnusableFileWarnsOnceAndUsesDefaults)
{
    // The cases fail at different stages: nothing to open, a path that is no regular file, zero
    // bytes, three bytes that hold no text, and the bytes FF FE, which valid UTF-8 cannot contain.
    const struct
    {
        const char* name;
        QString path;
    } cases[] = {
        {"missing", dir.filePath("no-such-file")},
        {"a folder", dir.path()},
        {"empty", write("")},
        {"only a byte-order mark", write("\xEF\xBB\xBF")},
        {"not UTF-8", write("API_BASE_URL=http://h\xFF\xFE\n")},
    };
    for (const auto& c : cases) {
        // Has to exist before load() runs, and is new for each case so that one case's warning is
        // not counted in the next.
        DiagnosticCapture capture;
        const Settings s = Settings::load(c.path);
        EXPECT_EQ(capture.lines, QStringList{Warning}) << c.name;
        EXPECT_TRUE(s.pairs().empty()) << c.name;
        // An empty file name is how the result shows that no file was used, even though a path was
        // passed in.
        EXPECT_EQ(s.file(), QString()) << c.name;
        expectEffective(effectiveOf(s), defaults(), c.name);
    }
}

TEST_F(SettingsFiles, ReadableFilesGiveTheirValues)
{
    // Each case states the full outcome, mostly as the defaults with one change. A port that is
    // not a whole int falls back to 6001, as "6002abc" and 2147483648 do, but -1 is a valid int
    // and passes through. An empty host or scheme counts as set and stays empty. TLS is on for
    // exactly "https", so "HTTPS" and "wss" leave it off.
    const struct
    {
        const char* name;
        QByteArray text;
        Effective want;
    } cases[] = {
        {"blank lines only: no warning, defaults", "\n\n", defaults()},
        {"only API_BASE_URL", "API_BASE_URL=https://api.example.test\n",
         with(defaults(), [](Effective& e) { e.apiBaseUrl = "https://api.example.test"; })},
        {"all six",
         "API_BASE_URL=http://127.0.0.1:8000\nNUXT_PUBLIC_PUSHER_APP_KEY=app-key\n"
         "NUXT_PUBLIC_PUSHER_HOST=rt.example.test\nNUXT_PUBLIC_PUSHER_PORT=443\n"
         "NUXT_PUBLIC_PUSHER_SCHEME=https\nNUXT_PUBLIC_PUSHER_APP_CLUSTER=mt1\n",
         {"http://127.0.0.1:8000", "app-key", "rt.example.test", 443, "https", true, "mt1"}},
        {"scheme in capitals is plain", "NUXT_PUBLIC_PUSHER_SCHEME=HTTPS",
         with(defaults(), [](Effective& e) { e.scheme = "HTTPS"; })},
        {"websocket scheme name is plain", "NUXT_PUBLIC_PUSHER_SCHEME=wss",
         with(defaults(), [](Effective& e) { e.scheme = "wss"; })},
        {"empty scheme is plain and stays empty",
         "NUXT_PUBLIC_PUSHER_SCHEME=", with(defaults(), [](Effective& e) { e.scheme = ""; })},
        {"port with a letter after the digits", "NUXT_PUBLIC_PUSHER_PORT=6002abc", defaults()},
        {"empty port", "NUXT_PUBLIC_PUSHER_PORT=", defaults()},
        {"port 443", "NUXT_PUBLIC_PUSHER_PORT=443", with(defaults(), [](Effective& e) { e.port = 443; })},
        {"port with a plus sign", "NUXT_PUBLIC_PUSHER_PORT=+8080",
         with(defaults(), [](Effective& e) { e.port = 8080; })},
        {"negative port reaches the reader unchanged", "NUXT_PUBLIC_PUSHER_PORT=-1",
         with(defaults(), [](Effective& e) { e.port = -1; })},
        {"port with spaces inside quotes", "NUXT_PUBLIC_PUSHER_PORT=\" 80\"", defaults()},
        {"port in hexadecimal", "NUXT_PUBLIC_PUSHER_PORT=0x50", defaults()},
        {"port as a decimal fraction", "NUXT_PUBLIC_PUSHER_PORT=80.0", defaults()},
        {"port beyond int", "NUXT_PUBLIC_PUSHER_PORT=2147483648", defaults()},
        {"largest int port", "NUXT_PUBLIC_PUSHER_PORT=2147483647",
         with(defaults(), [](Effective& e) { e.port = 2147483647; })},
        {"non-ASCII digits", "NUXT_PUBLIC_PUSHER_PORT=\xD9\xA4\xD9\xA4\xD9\xA3", defaults()},
        {"present but empty host is empty, no default",
         "NUXT_PUBLIC_PUSHER_HOST=", with(defaults(), [](Effective& e) { e.host = ""; })},
        {"trailing slash kept", "API_BASE_URL=https://api.example.test/",
         with(defaults(), [](Effective& e) { e.apiBaseUrl = "https://api.example.test/"; })},
        {"keys compare with case", "api_base_url=https://lower.example.test", defaults()},
        {"unicode values survive", "NUXT_PUBLIC_PUSHER_APP_CLUSTER=\xC3\xA9u",
         with(defaults(), [](Effective& e) { e.cluster = QString::fromUtf8("\xC3\xA9u"); })},
    };
    for (const auto& c : cases) {
        DiagnosticCapture capture;
        const QString path = write(c.text);
        const Settings s = Settings::load(path);
        // Any file that can be read stays silent, even "\n\n", which defines nothing; only zero
        // bytes count as empty.
        EXPECT_TRUE(capture.lines.isEmpty()) << c.name;
        EXPECT_EQ(s.file(), path) << c.name;
        expectEffective(effectiveOf(s), c.want, c.name);
    }
}

// The package installs this file as the machine's settings; an installed
// station that reads it must behave exactly as one that found no file.
TEST(SystemSettingsFile, HoldsTheBuiltInDefaults)
{
    DiagnosticCapture capture;
    // The macro must expand to a string literal, since it is joined to the rest of the path at
    // compile time.
    const Settings s = Settings::load(QStringLiteral(STATION_SOURCE_DIR "/packaging/station.env"));
    // Without this check, a file that could not be read would pass the next comparison as well,
    // because a failed load also ends in the defaults.
    EXPECT_TRUE(capture.lines.isEmpty());
    expectEffective(effectiveOf(s), defaults(), "station.env");
    QStringList keys;
    for (const auto& [key, value] : s.pairs())
        keys << key;
    // Compares the complete list in file order, so adding, removing or moving a key in the
    // packaged file needs a change here.
    EXPECT_EQ(
        keys,
        QStringList({"API_BASE_URL", "NUXT_PUBLIC_PUSHER_APP_KEY", "NUXT_PUBLIC_PUSHER_HOST", "NUXT_PUBLIC_PUSHER_PORT",
                     "NUXT_PUBLIC_PUSHER_SCHEME", "NUXT_PUBLIC_PUSHER_APP_CLUSTER", "PRINT_BURST_LIMIT"}));
    // The burst limit is not part of Effective, so it is compared separately, with the value of a
    // Settings that has no pairs.
    EXPECT_EQ(s.printBurstLimit(), Settings().printBurstLimit());
}

TEST(PrintBurstLimit, AWholeNumberOfAtLeastOneElseSixty)
{
    // clang-format off
    const std::vector<std::pair<const char*, int>> cases = {
        {"120", 120}, {"1", 1}, {"+7", 7}, {"0", 60}, {"-5", 60}, {"", 60}, {"ten", 60}, {"60.5", 60},
        {"99999999999", 60},
    };
    // clang-format on
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        // Hands the pair straight to Settings, past file reading and line parsing. Values out of
        // range are replaced, not clamped: "0" gives 60 and not 1, just like "ten" or a number too
        // large for int.
        EXPECT_EQ(
            Settings(Settings::Pairs{{QStringLiteral("PRINT_BURST_LIMIT"), QString::fromUtf8(text)}}).printBurstLimit(),
            want);
    }
    // The key is absent here, which must give the same result as an unusable value.
    EXPECT_EQ(Settings().printBurstLimit(), 60);
}

TEST(StationGoneAfter, AWholeNumberOfAtLeastFiveSecondsElseSeventyFive)
{
    // clang-format off
    const std::vector<std::pair<const char*, int>> cases = {
        {"20", 20}, {"5", 5}, {"4", 75}, {"0", 75}, {"-30", 75}, {"", 75}, {"1.5", 75}, {"600", 600},
    };
    // clang-format on
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        // The lower bound is inclusive: "5" is kept, while "4" goes to the default of 75 instead
        // of being raised to 5.
        EXPECT_EQ(Settings(Settings::Pairs{{QStringLiteral("STATION_GONE_AFTER_SECONDS"), QString::fromUtf8(text)}})
                      .stationGoneAfterSeconds(),
                  want);
    }
    EXPECT_EQ(Settings().stationGoneAfterSeconds(), 75);
}

// Only the one word turns it on: a kiosk that meant to keep the keyring
// must not lose it to a typo, and one that meant the file sees the setting
// in `print-station settings`.
TEST(TokenInPreferencesFile, ExactlyTrueElseOff)
{
    // clang-format off
    const std::vector<std::pair<const char*, bool>> cases = {
        {"true", true}, {"TRUE", false}, {"1", false}, {"yes", false}, {"", false}, {"true ", false}, {"false", false},
    };
    // clang-format on
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        // The pair skips the line parser, so "true " keeps its trailing space and must count as
        // off. In a file, the space behind an unquoted value would be trimmed before it got this
        // far.
        EXPECT_EQ(Settings(Settings::Pairs{{QStringLiteral("TOKEN_IN_PREFERENCES_FILE"), QString::fromUtf8(text)}})
                      .tokenInPreferencesFile(),
                  want);
    }
    EXPECT_FALSE(Settings().tokenInPreferencesFile());
}

TEST_F(SettingsFiles, LinesSplitAtLineFeedsOnly)
{
    // Splitting at line feeds gives three lines. The carriage return ending the first is trimmed
    // as white space, but the one inside the second stays in B's value, so C is never defined. The
    // last line counts without a line feed.
    const Settings s = Settings::load(write("A=1\r\nB=2\rC=3\nD=4"));
    const Settings::Pairs want = {{"A", "1"}, {"B", "2\rC=3"}, {"D", "4"}};
    EXPECT_EQ(s.pairs(), want);
}

TEST_F(SettingsFiles, ProcessEnvironmentIsNeverConsulted)
{
    // The values differ from the defaults, 7000 against 6001 for the port, so that a leak into the
    // settings would show.
    qputenv("API_BASE_URL", "https://from-the-environment.example.test");
    qputenv("NUXT_PUBLIC_PUSHER_PORT", "7000");
    qputenv("STATION_TEST_NAME", "leaked");
    // Loaded while the variables are set. The file names neither the URL nor the port, and REF
    // refers to a name that exists only in the environment.
    const Settings s = Settings::load(write("OTHER=x\nREF=$STATION_TEST_NAME\n"));
    qunsetenv("API_BASE_URL");
    qunsetenv("NUXT_PUBLIC_PUSHER_PORT");
    qunsetenv("STATION_TEST_NAME");
    EXPECT_EQ(s.apiBaseUrl(), Settings::DefaultApiBaseUrl);
    EXPECT_EQ(s.pusherPort(), 6001);
    // The reference finds no earlier line with that name and becomes empty text, not "leaked".
    EXPECT_EQ(s.raw("REF"), QString());
}

TEST_F(SettingsFiles, WarningCanGoToAnotherSink)
{
    // Stays in place although a sink is passed, to show that the sink replaces the usual output
    // and does not merely receive a copy.
    DiagnosticCapture capture;
    QStringList elsewhere;
    Settings::load(dir.filePath("missing"), [&](const QString& l) { elsewhere << l; });
    EXPECT_TRUE(capture.lines.isEmpty());
    EXPECT_EQ(elsewhere, QStringList{Warning});
}

} // namespace
