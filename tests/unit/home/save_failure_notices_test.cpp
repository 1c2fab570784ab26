// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// A preferences folder the station may no longer write to: the sign-in and
// the printer choice that could not be saved are said in red, once each,
// never taken for saved.
#include "core/notice_queue.h"
#include "platform/preferences_store.h"
#include "printer_state_on_fake.h"
#include "printers/selected_printer_key.h"
#include "shown_notices.h"
#include "signin/sign_in_state_factory.h"
#include "signin/sign_in_token.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

// Root writes into any folder: the check runs as an ordinary user then.
bool rerunAsNobody(const char* test)
{
    if (::geteuid() != 0)
        return false;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
    EXPECT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return true;
}

class ReadOnlyPreferencesFolder : public ::testing::Test, protected PrinterStateOnFake
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        token = std::make_unique<SignInToken>(*prefs, nullptr);
        factory = std::make_unique<SignInStateFactory>(prefs.get(), token.get(), nullptr, &timers, &notices);
        // Everything saved so far stays; nothing more can be.
        prefs->writeText(QStringLiteral("user"), QStringLiteral("{}"));
        prefs->flush();
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    void TearDown() override
    {
        factory.reset();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // What reached the event loop by now, as the notice bar shows it.
    QStringList shown()
    {
        prefs->flush();
        QCoreApplication::processEvents();
        return drainNotices(notices, timers);
    }

    std::unique_ptr<SignInToken> token;
    std::unique_ptr<SignInStateFactory> factory;
};

TEST_F(ReadOnlyPreferencesFolder, ASignInThatCannotBeSavedIsSaidOnceInRed)
{
    if (rerunAsNobody("ReadOnlyPreferencesFolder.ASignInThatCannotBeSavedIsSaidOnceInRed"))
        return;
    // A login writes the token and the user: two rewrites, one notice.
    token->store(QStringLiteral("9|token"));
    prefs->writeText(QStringLiteral("user"), QStringLiteral(R"({"id":9})"));
    const QStringList seen = shown();
    ASSERT_EQ(seen.size(), 1) << seen.join('\n').toStdString();
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral("red: The sign-in could not be saved: "))) << seen[0].toStdString();
    EXPECT_FALSE(seen[0].contains(QLatin1String("9|token")));
    EXPECT_EQ(token->value(), QStringLiteral("9|token")) << "this run stays signed in";

    // A sign-out that cannot reach the file is no silent success either.
    token->forget();
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(ReadOnlyPreferencesFolder, APrinterChoiceThatCannotBeSavedIsSaidInRed)
{
    if (rerunAsNobody("ReadOnlyPreferencesFolder.APrinterChoiceThatCannotBeSavedIsSaidInRed"))
        return;
    state->loadPrinters();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.listings.empty(); }));
    service.answerListing(0, PrinterListing{std::nullopt, {Json{{"url", "ipp://h/a"}}, Json{{"url", "ipp://h/b"}}}});
    shown();
    state->choosePrinter(1);
    const QStringList seen = shown();
    ASSERT_EQ(seen.size(), 1) << seen.join('\n').toStdString();
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral("red: The printer choice could not be saved: ")))
        << seen[0].toStdString();
    EXPECT_EQ(state->selectedPrinter()->url, QStringLiteral("ipp://h/b")) << "the choice holds for this run";
    EXPECT_EQ(prefs->readText(SelectedPrinterKey), QStringLiteral("ipp://h/b"));
}

} // namespace
