// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_line.h"
#include "app/commands.h"
#include "core/cleartext_warnings.h"
#include "core/settings.h"
#include "core/terminal_text.h"
#include "platform/keychain_secret_store.h"
#include "platform/preferences_store.h"
#include "platform/terminal_input.h"
#include "signin/api_client.h"
#include "signin/login_state.h"
#include "signin/sign_in_token.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

using CommandLine::fail;
using CommandLine::usageError;

const char* const Usage = "usage: print-station sign-in EMAIL   (the password is read from standard input)\n";

} // namespace

// Signs the station in without a window, the way the login screen does, and
// keeps the sign-in where the station finds it at its next start: for
// setting up a station from a script. The password comes from standard
// input, never from the command line, where every local user could read it.
int runSignInCommand(const CommandContext& ctx)
{
    QCommandLineParser parser;
    CommandLine::prepare(parser);
    QString envPath = ctx.envPath;
    if (const auto done = CommandLine::parseCommand(parser, ctx.args, envPath, "sign-in", Usage))
        return *done;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return usageError("sign-in", Usage, QStringLiteral("one e-mail address is needed"));

    const Settings settings = Settings::load(envPath, [](const QString&) {});
    // Said before the password is typed or sent, as the login screen says it.
    if (const QString warning = apiCleartextWarning(settings.apiBaseUrl()); !warning.isEmpty())
        std::fprintf(stderr, "print-station sign-in: %s\n", qPrintable(warning));
    const std::string password = readSecretLine("Password: ");
    if (password.empty())
        return usageError("sign-in", Usage, QStringLiteral("no password on standard input"));

    CommandLine::Application app;
    CommandLine::useStationNames();

    PreferencesStore preferences(PreferencesStore::defaultFilePath());
    if (const auto problem = preferences.loadProblem())
        return fail("sign-in", QStringLiteral("the preferences cannot be written: ") + *problem);
    bool writeFailed = false;
    QString writeProblem;
    QObject::connect(&preferences, &PreferencesStore::writeFailed, [&](const QString&, const QString& reason) {
        writeFailed = true;
        writeProblem = reason;
    });
    // The keyring when one answers, as for the station itself, unless the
    // settings keep the token in the file.
    KeychainSecretStore keyring(KeychainSecretStore::StationService);
    SignInToken token(preferences, settings.tokenInPreferencesFile() ? nullptr : &keyring,
                      SignInToken::keyFor(preferences.filePath()));
    QEventLoop loop;
    QObject::connect(&token, &SignInToken::loaded, &loop, &QEventLoop::quit);
    token.load();
    if (!token.isLoaded())
        loop.exec();
    ApiClient api(settings.apiBaseUrl());
    LoginState login(&preferences, &token, &api);
    login.setEmailField(positional.first());
    login.setPasswordField(QString::fromStdString(password));

    std::optional<User> signedIn;
    QObject::connect(&login, &LoginState::showHome, [&](const User& user) { signedIn = user; });
    QObject::connect(&login, &LoginState::loginFinished, &loop, &QEventLoop::quit);
    login.signIn();
    loop.exec();
    if (token.writesUnderway()) {
        QObject::connect(&token, &SignInToken::writesSettled, &loop, &QEventLoop::quit);
        loop.exec();
    }
    preferences.flush();

    if (!signedIn)
        return fail("sign-in", login.errorMessageText());
    if (writeFailed)
        return fail("sign-in", QStringLiteral("signed in, but the sign-in could not be kept: ") + writeProblem);
    std::printf("Signed in as %s (%s)\n", qPrintable(terminalSafe(signedIn->name)),
                qPrintable(terminalSafe(signedIn->email)));
    return 0;
}
