// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "service_double.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// `print-station sign-in` against the service double, in a data folder of
// its own: what a script that sets up a station gets.
class SignInCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.started()) << service.startError().toStdString();
        QFile env(dir.filePath(QStringLiteral("station.env")));
        ASSERT_TRUE(env.open(QIODevice::WriteOnly));
        env.write("API_BASE_URL=" + service.baseUrl().toUtf8() + "\n");
    }

    struct Outcome
    {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    Outcome run(const QStringList& args, const QByteArray& input)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(STATION_BINARY_DIR "/print-station"),
                QStringList{QStringLiteral("--env"), dir.filePath(QStringLiteral("station.env"))} + args);
        p.write(input);
        p.closeWriteChannel();
        Outcome r;
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << "print-station did not finish";
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }

    Json preferences() const
    {
        QFile f(dir.filePath(QStringLiteral("data/Brindlecot/Brindlecot Printing Tool/preferences.json")));
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return Json::parse(f.readAll().toStdString());
    }

    ServiceDouble service;
    QTemporaryDir dir;
};

TEST_F(SignInCommand, KeepsTheSignInTheStationStartsWith)
{
    const Outcome out = run({QStringLiteral("sign-in"), service.options().email}, "correct horse\n");
    ASSERT_EQ(out.exitCode, 0) << out.err;
    // After the diagnostic lines the login screen also writes.
    EXPECT_TRUE(QByteArray::fromStdString(out.out).endsWith("\nSigned in as Ada Lovelace (demo@brindlecot.test)\n"))
        << out.out;
    const Json prefs = preferences();
    ASSERT_TRUE(prefs.is_object()) << prefs.dump();
    EXPECT_EQ(prefs.value("station.auth_token", ""), service.options().token.toStdString());
    EXPECT_EQ(Json::parse(prefs.value("station.user", "null")).value("email", ""), "demo@brindlecot.test");

    // The password travelled in the request body only.
    const auto requests = service.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first().body, R"({"email":"demo@brindlecot.test","password":"correct horse"})");
}

TEST_F(SignInCommand, RefusalKeepsNothingAndSaysWhy)
{
    // clang-format off
    const struct { const char* name; QStringList args; QByteArray input; int exit; const char* err; } cases[] = {
        {"wrong password", {"sign-in", "demo@brindlecot.test"}, "wrong\n", 1,
         "print-station sign-in: Invalid email or password\n"},
        {"no password at all", {"sign-in", "demo@brindlecot.test"}, "", 2,
         "print-station sign-in: no password on standard input\n"},
        {"no e-mail", {"sign-in"}, "correct horse\n", 2,
         "print-station sign-in: one e-mail address is needed\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = run(c.args, c.input);
        EXPECT_EQ(out.exitCode, c.exit);
        EXPECT_EQ(out.err.substr(0, std::string(c.err).size()), c.err);
        EXPECT_EQ(out.out.find("Signed in"), std::string::npos) << out.out;
        const Json prefs = preferences();
        EXPECT_TRUE(prefs.is_null() || !prefs.contains("station.auth_token")) << prefs.dump();
    }
}

} // namespace

// A script or a person at a terminal hears that the password goes out in the
// clear before it is read, as the login screen says it.
TEST_F(SignInCommand, APlainApiOnAnotherMachineIsSaidBeforeThePasswordIsRead)
{
    QFile env(dir.filePath(QStringLiteral("station.env")));
    ASSERT_TRUE(env.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Not this machine by its name, and refused at once: nothing listens.
    env.write("API_BASE_URL=http://0.0.0.0:1\n");
    env.close();
    const Outcome out = run({QStringLiteral("sign-in"), service.options().email}, "correct horse\n");
    EXPECT_NE(out.exitCode, 0);
    const std::string said = "print-station sign-in: Not encrypted: API_BASE_URL is \"http://0.0.0.0:1\", so the "
                             "sign-in travels in the clear; use an https:// address\n";
    EXPECT_EQ(out.err.substr(0, said.size()), said) << out.err;

    // The service double is on this machine: nothing to say there.
    ASSERT_TRUE(env.open(QIODevice::WriteOnly | QIODevice::Truncate));
    env.write("API_BASE_URL=" + service.baseUrl().toUtf8() + "\n");
    env.close();
    const Outcome local = run({QStringLiteral("sign-in"), service.options().email}, "correct horse\n");
    ASSERT_EQ(local.exitCode, 0) << local.err;
    EXPECT_EQ(local.err.find("Not encrypted"), std::string::npos) << local.err;
}
