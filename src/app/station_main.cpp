// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/station_main.h"

#include "app/command_line.h"
#include "app/commands.h"
#include "core/diagnostics.h"
#include "core/settings_location.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

// Turns the command line into one action: the desktop window or a single command. stationMain
// parses the options up to the command's name, looks for the settings file and gathers the results
// in a CommandContext, the one thing a command's function receives. Help and version are answered
// before any command is looked up. Without a command the window starts; otherwise the name is
// sought in WaysIn, and one that is not there ends as a usage error. The usage text is written by
// hand and not built from that table, so a new command needs an entry in both.
const char* const Usage = "Usage: print-station [--env FILE] [COMMAND [ARGS]]\n"
                          "\n"
                          "Without a command, starts the Brindlecot print station window.\n"
                          "\n"
                          "Commands:\n"
                          "  render (--sample | GAME.json | -) [-o OUT.pdf] [--png OUT.png]\n"
                          "                      write the scorecard of a game as a one-page PDF,\n"
                          "                      or its picture as the preview shows it\n"
                          "  settings            print the settings as the station reads them (JSON)\n"
                          "  printers            list the print service's printers (JSON)\n"
                          "  routes [--json] | routes set BOARDS PRINTER_URL | routes clear [PRINTER_URL]\n"
                          "                      list or change which boards each printer serves; the\n"
                          "                      listing names this station and the account's others\n"
                          "  routes name NAME    name this station (the others list it so)\n"
                          "  print (--sample | GAME.json | -) --printer URL\n"
                          "                      print one scorecard on a printer, without a dialog\n"
                          "  history [--json] [--limit N]\n"
                          "                      list the print requests recorded, newest first\n"
                          "  reprint ID [--printer URL]\n"
                          "                      print a recorded game again on the chosen printer\n"
                          "  sign-in EMAIL       sign in with the password read from standard input,\n"
                          "                      as the login screen does (for setting up by script)\n"
                          "\n"
                          "Options:\n"
                          "  --env FILE          read this settings file instead of the first of:\n"
                          "                      .env beside the executable,\n"
                          "                      $XDG_CONFIG_HOME/brindlecot-print-station/station.env,\n"
                          "                      " STATION_SYSTEM_SETTINGS_DIR "/station.env\n"
                          "  -h, --help          show this help\n"
                          "  -v, --version       show the version\n"
                          "  --self-test         load and draw the window once, exit non-zero on a\n"
                          "                      QML warning\n"
                          "\n"
                          "Qt's own options (-platform NAME, -style NAME, ...) go to the window.\n";

// The commands after the station's own options, each the name a user types
// and the function that runs it; the usage above lists them for people.
struct WayIn
{
    // Compared exactly, capitals included: "Render" is not "render".
    const char* name;
    // What it returns is passed on by stationMain as its own result.
    int (*run)(const CommandContext&);
};
// Only first words stand here. For `routes name Bar` the entry is "routes", and runRoutesCommand
// finds "name" and "Bar" in the context's args.
const WayIn WaysIn[] = {
    {"render", runRenderCommand},   {"settings", runSettingsCommand}, {"printers", runPrintersCommand},
    {"routes", runRoutesCommand},   {"print", runPrintCommand},       {"history", runHistoryCommand},
    {"reprint", runReprintCommand}, {"sign-in", runSignInCommand},
};

// The folder of the running program, where locateSettings can look for a settings file beside the
// executable.
QString executableDir(const char* argv0)
{
    // QCoreApplication may not exist yet; /proc/self/exe survives a symlinked
    // or relative argv[0].
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // Without /proc the path falls back to argv[0], and a relative one is then resolved against
    // the current folder.
    if (self.exists())
        return QFileInfo(self.symLinkTarget()).absolutePath();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

} // namespace

int stationMain(int argc, char** argv)
{
    // Before anything can write a line: the station's lines must never take
    // Qt's default format, even the first.
    Diagnostics::installMessageHandler();
    CommandContext ctx;
    std::optional<QString> envOption;

    // A decoded copy for the parser; argv itself stays as it came, because the window is started
    // with it.
    QStringList all;
    for (int i = 0; i < argc; ++i)
        all << QString::fromLocal8Bit(argv[i]);

    // Options up to the command's name belong here (or, for Qt's own, to the
    // desktop station); everything after it belongs to the command.
    QCommandLineParser parser;
    CommandLine::prepare(parser);
    // The first word that is no option ends option parsing. `--env a.env print --printer URL` sets
    // the settings file here and leaves "print", "--printer" and "URL" as positional arguments;
    // without this mode, --printer would be refused as an unknown option.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Load and draw the window once, then exit."));
    parser.addOption(version);
    parser.addOption(selfTest);
    // Declared so that an option such as -platform is accepted here with its value. Nothing below
    // reads them: they reach Qt through argv.
    parser.addOptions(CommandLine::qtGuiOptions());
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The way in."));

    QString envGiven;
    // The program's name is dropped first. The value of --env comes back through envGiven, which
    // stays empty when the option is not used.
    if (const auto error = CommandLine::parse(parser, all.mid(1), envGiven))
        return CommandLine::usageError(nullptr, Usage, *error);
    // An unset option, unlike an empty string, tells locateSettings that no file was asked for.
    if (!envGiven.isEmpty())
        envOption = envGiven;
    // The places are handed in as values and the file test as a function, so the search itself
    // reads neither the environment nor the disk. Only a regular file, or a link to one, counts: a
    // folder named .env is passed over.
    const auto located = locateSettings({envOption, executableDir(argv[0]), qEnvironmentVariable("XDG_CONFIG_HOME"),
                                         qEnvironmentVariable("HOME"), QStringLiteral(STATION_SYSTEM_SETTINGS_DIR)},
                                        [](const QString& path) { return QFileInfo(path).isFile(); });
    // No file anywhere: an empty path makes the load warn and use the defaults.
    ctx.envPath = located ? located->path : QString();
    ctx.envGiven = envGiven;
    // Tested after the parse, so a wrong option is reported even beside --help. `--help printers`
    // shows this help, while in `printers --help` the option belongs to the command. With both -h
    // and -v, help wins.
    if (CommandLine::helpRequested(parser)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("print-station %s\n", STATION_VERSION);
        return 0;
    }

    const QStringList positional = parser.positionalArguments();
    // The self-test draws the window, so the flag is handed on only on this way.
    if (positional.isEmpty()) {
        ctx.selfTest = parser.isSet(selfTest);
        return runDesktopStation(argc, argv, ctx);
    }
    const QString command = positional.first();
    // The command's own name is left out: `history --limit 5` gives "--limit" and "5".
    ctx.args = positional.mid(1);
    for (const WayIn& way : WaysIn) {
        if (command == QLatin1String(way.name))
            return way.run(ctx);
    }
    // Reached only when no entry matched, since a match returns from inside the loop.
    return CommandLine::usageError(nullptr, Usage, QStringLiteral("unknown command '%1'").arg(command));
}
