#include "app/station_main.h"

#include "app/commands.h"
#include "core/settings_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

const char* const Usage =
    "Usage: print-station [--env FILE] [COMMAND [ARGS]]\n"
    "\n"
    "Without a command, starts the Brindlecot print station window.\n"
    "\n"
    "Commands:\n"
    "  render (--sample | GAME.json | -) -o OUT.pdf\n"
    "                      write the scorecard of a game as a one-page PDF\n"
    "  settings            print the settings as the station reads them (JSON)\n"
    "  printers            list the print service's printers (JSON)\n"
    "  print (--sample | GAME.json | -) --printer URL\n"
    "                      print one scorecard on a printer, without a dialog\n"
    "\n"
    "Options:\n"
    "  --env FILE          read this settings file instead of the first of:\n"
    "                      .env beside the executable,\n"
    "                      $XDG_CONFIG_HOME/brindlecot-print-station/station.env,\n"
    "                      " STATION_SYSTEM_SETTINGS_DIR "/station.env\n"
    "  -h, --help          show this help\n"
    "  -v, --version       show the version\n";

QString executableDir(const char* argv0)
{
    // QCoreApplication may not exist yet; /proc/self/exe survives a symlinked
    // or relative argv[0].
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.symLinkTarget()).absolutePath();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

} // namespace

int stationMain(int argc, char** argv)
{
    CommandContext ctx;
    std::optional<QString> envOption;

    QString command;
    QStringList rest;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--env")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "print-station: --env needs a file name\n");
                return 2;
            }
            envOption = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.startsWith(QLatin1String("--env="))) {
            envOption = arg.mid(6);
        } else if (command.isEmpty() && (arg == QLatin1String("-h") || arg == QLatin1String("--help"))) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (command.isEmpty() && (arg == QLatin1String("-v") || arg == QLatin1String("--version"))) {
            std::printf("print-station %s\n", STATION_VERSION);
            return 0;
        } else if (command.isEmpty() && !arg.startsWith(QLatin1Char('-'))) {
            command = arg;
        } else if (command.isEmpty()) {
            // Options before any command belong to the desktop station (Qt's own, such as -platform).
            rest << arg;
        } else {
            rest << arg;
        }
    }
    ctx.args = rest;
    const auto located = locateSettings(
        {envOption, executableDir(argv[0]), qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("HOME"),
         QStringLiteral(STATION_SYSTEM_SETTINGS_DIR)},
        [](const QString& path) { return QFileInfo(path).isFile(); });
    // No file anywhere: an empty path makes the load warn and use the defaults.
    ctx.envPath = located ? located->path : QString();

    if (command.isEmpty())
        return runDesktopStation(argc, argv, ctx);
    if (command == QLatin1String("render"))
        return runRenderCommand(ctx);
    if (command == QLatin1String("settings"))
        return runSettingsCommand(ctx);
    if (command == QLatin1String("printers"))
        return runPrintersCommand(ctx);
    if (command == QLatin1String("print"))
        return runPrintCommand(ctx);

    std::fprintf(stderr, "print-station: unknown command '%s'\n%s", qPrintable(command), Usage);
    return 2;
}
