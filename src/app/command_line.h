// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

// What every way in shares on its command line. Long options may also be
// written with one dash (-o, -platform), an option may stand after a
// positional argument, and --env FILE is accepted before or after the
// command's name.
namespace CommandLine {

// A parser for one way in, knowing --env FILE and -h/--help besides the
// caller's own `options`.
void prepare(QCommandLineParser& parser, const QList<QCommandLineOption>& options = {});

// --printer URL, the same option for every command that prints.
QCommandLineOption printerOption();

// Parses `args` (without the program's name). Returns the problem in the
// station's own words ("unknown option '--x'", "-o needs a file name"), or
// nothing; on success a given --env replaces `envPath`.
std::optional<QString> parse(QCommandLineParser& parser, const QStringList& args, QString& envPath);

bool helpRequested(const QCommandLineParser& parser);

// What every command does first: parses `args`, and when they hold a usage
// error or ask for help, says so (the usage text on standard error or
// output) and returns the exit status to end with; otherwise nothing.
std::optional<int> parseCommand(QCommandLineParser& parser, const QStringList& args, QString& envPath,
                                const char* command, const char* usage);
// The same for the commands with no options of their own that describe
// themselves at length: a usage error is a plain "print-station: message"
// with status 2, and `help` goes to standard output. The positional
// arguments land in `positional`.
std::optional<int> parseDescribedCommand(const QStringList& args, QString& envPath, const char* help,
                                         QStringList& positional);

// "print-station COMMAND: message" on standard error ("print-station:
// message" when `command` is null); returns `status`.
int fail(const char* command, const QString& message, int status = 1);
// The same, followed by the command's usage text; 2 is a usage error.
int usageError(const char* command, const char* usage, const QString& message, int status = 2);

// The options that QGuiApplication takes for itself (-platform offscreen,
// -style Material, ...), known to the top-level parser so that it lets them
// through to the desktop station instead of reading their values as a
// command.
QList<QCommandLineOption> qtGuiOptions();

// The organisation and application names that place the user's data folder
// (preferences, history); every way in that reads it sets them first.
void useStationNames();

// The event loop of a command that waits on the network or the print
// service. QCoreApplication keeps a reference to its argc, so the
// arguments live in a base that outlives it.
struct ApplicationArguments
{
    int argc = 1;
    char name[sizeof "print-station"] = "print-station";
    char* argv[2] = {name, nullptr};
};
class Application : private ApplicationArguments, public QCoreApplication
{
public:
    Application()
        : QCoreApplication(argc, argv)
    { }
};

} // namespace CommandLine
