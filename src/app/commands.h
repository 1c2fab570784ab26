// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>
#include <QStringList>

// The ways into the program besides the desktop station. Each takes the
// arguments after its own name and the settings file chosen with --env,
// and returns the process exit status.
struct CommandContext
{
    QString envPath; // settings file to read
    QString envGiven; // the file named with --env; empty when none was
    QStringList args; // arguments after the command's name
    bool selfTest = false; // the desktop station loads and draws its window once, then exits
};

int runDesktopStation(int& argc, char** argv, const CommandContext& ctx);
int runRenderCommand(const CommandContext& ctx);
int runSettingsCommand(const CommandContext& ctx);
int runPrintersCommand(const CommandContext& ctx);
int runRoutesCommand(const CommandContext& ctx);
int runPrintCommand(const CommandContext& ctx);
int runHistoryCommand(const CommandContext& ctx);
int runReprintCommand(const CommandContext& ctx);
int runSignInCommand(const CommandContext& ctx);
