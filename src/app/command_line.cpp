// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_line.h"

#include "core/terminal_text.h"

#include <QCoreApplication>

#include <cstdio>

namespace CommandLine {

namespace {

// Gives the commands one way to read their arguments and to report what went wrong. A parser first
// goes through prepare(), which registers the two options below; parse() and helpRequested() then
// look up the same two objects, so a parser that skipped prepare() would not know them. Results
// travel as optionals in which nothing means "carry on": parse() yields an error text, and the two
// command wrappers turn that, or a help request, into an exit status.
const QCommandLineOption EnvOption(QStringLiteral("env"), QStringLiteral("Read this settings file."),
                                   QStringLiteral("FILE"));
const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));

// The argument as the user wrote it that names option `name`.
QString writtenAs(const QString& name, const QStringList& args)
{
    // The parser reports an unknown option without its dashes, so the arguments are searched for
    // the original spelling: for the name "bad", the argument "--bad=3" is stripped to "bad",
    // matches, and "--bad" is returned. The leading dash is required, so a positional "bad" does
    // not match.
    for (const QString& arg : args) {
        QString bare = arg;
        while (bare.startsWith(QLatin1Char('-')))
            bare.remove(0, 1);
        bare = bare.section(QLatin1Char('='), 0, 0);
        if (arg.startsWith(QLatin1Char('-')) && bare == name)
            return arg.section(QLatin1Char('='), 0, 0);
    }
    // Reached when no single argument carries the name; one dash is then put in front so that the
    // message still reads as an option.
    return QLatin1Char('-') + name;
}

} // namespace

void prepare(QCommandLineParser& parser, const QList<QCommandLineOption>& options)
{
    // By default Qt reads "-platform" as a run of one-letter options, -p, -l, -a and so on. This
    // mode must be set before parsing for it to count as one name.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(EnvOption);
    parser.addOption(HelpOption);
    parser.addOptions(options);
}

QCommandLineOption printerOption()
{
    return QCommandLineOption(QStringLiteral("printer"), QStringLiteral("The printer's URL."), QStringLiteral("URL"));
}

std::optional<QString> parse(QCommandLineParser& parser, const QStringList& args, QString& envPath)
{
    // QCommandLineParser takes the first entry for the program's name and skips it. Without this
    // placeholder the first real argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("print-station")} + args)) {
        if (!parser.unknownOptionNames().isEmpty())
            return QStringLiteral("unknown option '%1'").arg(writtenAs(parser.unknownOptionNames().first(), args));
        // QCommandLineParser's only other complaint: "Missing value after '-o'."
        const QString text = parser.errorText();
        const qsizetype open = text.indexOf(QLatin1Char('\''));
        const qsizetype close = text.lastIndexOf(QLatin1Char('\''));
        // The option is cut out from between the first and last quote: "Missing value after '-o'."
        // gives "-o" and so "-o needs a file name", while "--printer" gives "--printer needs a
        // printer URL". Text of any other shape is returned unchanged.
        if (text.startsWith(QLatin1String("Missing value")) && open >= 0 && close > open) {
            const QString option = text.mid(open + 1, close - open - 1);
            const QString valueName = option.contains(QLatin1String("printer")) ? QStringLiteral("a printer URL")
                                                                                : QStringLiteral("a file name");
            return QStringLiteral("%1 needs %2").arg(option, valueName);
        }
        return text;
    }
    if (parser.isSet(EnvOption)) {
        const QStringList values = parser.values(EnvOption);
        // When --env is repeated the last one wins: "--env a --env b" leaves "b". Without --env,
        // or after a parse error, the caller's value stays.
        envPath = values.last();
    }
    return std::nullopt;
}

bool helpRequested(const QCommandLineParser& parser)
{
    return parser.isSet(HelpOption);
}

std::optional<int> parseCommand(QCommandLineParser& parser, const QStringList& args, QString& envPath,
                                const char* command, const char* usage)
{
    // The parser must already have been through prepare(). Errors come before help, so "--help
    // --bogus" ends with the usage error and status 2, not with the help text and 0.
    if (const auto error = parse(parser, args, envPath))
        return usageError(command, usage, *error);
    if (helpRequested(parser)) {
        std::fputs(usage, stdout);
        return 0;
    }
    return std::nullopt;
}

std::optional<int> parseDescribedCommand(const QStringList& args, QString& envPath, const char* help,
                                         QStringList& positional)
{
    QCommandLineParser parser;
    prepare(parser);
    if (const auto error = parse(parser, args, envPath))
        return fail(nullptr, *error, 2);
    if (helpRequested(parser)) {
        std::fputs(help, stdout);
        return 0;
    }
    // Written only on success; after an error or a help request the caller's list is left as it
    // was.
    positional = parser.positionalArguments();
    return std::nullopt;
}

QList<QCommandLineOption> qtGuiOptions()
{
    QList<QCommandLineOption> options;
    // With a value.
    for (const char* name : {"platform",
                             "platformpluginpath",
                             "platformtheme",
                             "plugin",
                             "qmljsdebugger",
                             "qwindowgeometry",
                             "qwindowicon",
                             "qwindowtitle",
                             "session",
                             "display",
                             "geometry",
                             "style",
                             "stylesheet",
                             "name",
                             "title",
                             "icon",
                             "font",
                             "fn",
                             "bg",
                             "background",
                             "fg",
                             "foreground",
                             "btn",
                             "button",
                             "im",
                             "visual",
                             "ncols",
                             "cmap"}) {
        // The non-empty value name is what makes the parser take a value: in "-platform offscreen"
        // the second word is consumed and does not show up among the positional arguments.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    }
    // Without.
    for (const char* name : {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"}) {
        // No value name here, so the word after such a flag stays a positional argument.
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    }
    return options;
}

void useStationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecot"));
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecot Printing Tool"));
}

int fail(const char* command, const QString& message, int status)
{
    // A failure may quote outside text (a server's words, a file's line).
    const QByteArray text = terminalSafe(message).toLocal8Bit();
    // The message is passed as an argument and not as the format, so a "%" in quoted outside text
    // is printed as it stands.
    if (command)
        std::fprintf(stderr, "print-station %s: %s\n", command, text.constData());
    else
        std::fprintf(stderr, "print-station: %s\n", text.constData());
    return status;
}

int usageError(const char* command, const char* usage, const QString& message, int status)
{
    fail(command, message);
    std::fputs(usage, stderr);
    return status;
}

} // namespace CommandLine
