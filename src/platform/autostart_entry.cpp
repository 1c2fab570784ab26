// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

// Works out how the station is started at log-in and keeps that as a desktop entry in the user's
// autostart folder. forCurrentUser() finds the folder and lets commandFor() choose the command;
// the constructor then tries it through execValue(). A problem from either step leaves text()
// empty, and setEnabled() then refuses to write. Whether the entry is on is read from the file
// each time, never remembered.
std::optional<QString> AutostartEntry::execValue(const QStringList& args)
{
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    static const QRegularExpression reserved(QStringLiteral("[ \"'\\\\><~|&;$*?#()`]"));
    QStringList out;
    for (QString arg : args) {
        if (arg.isEmpty() || arg.contains(control))
            return std::nullopt;
        if (arg.contains(reserved)) {
            // The backslash goes first, or those added for the other characters would be doubled
            // too. The argument /opt/a$b becomes "/opt/a\$b" here and "/opt/a\\$b" in the file,
            // after the last replace.
            arg.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                .replace(QLatin1Char('"'), QLatin1String("\\\""))
                .replace(QLatin1Char('`'), QLatin1String("\\`"))
                .replace(QLatin1Char('$'), QLatin1String("\\$"));
            arg = QLatin1Char('"') + arg + QLatin1Char('"');
        }
        // A lone % starts a field code (%f, %u ...), inside quotes too.
        arg.replace(QLatin1Char('%'), QLatin1String("%%"));
        out << arg;
    }
    // The value is a string of the file, whose own escape is the backslash.
    return out.join(QLatin1Char(' ')).replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

AutostartEntry::Command AutostartEntry::commandFor(const QString& runningProgram, const QString& envFile,
                                                   const FileSystem& fs)
{
    QString program = InstalledProgram;
    // An installed program is taken as it is; the walk through the folders is for the running one
    // alone.
    if (!fs.isExecutable(program)) {
        program = QFileInfo(runningProgram).absoluteFilePath();
        // Every folder up to the root counts, since whoever may write to a parent can swap the
        // folder below it. For /home/me/build/station that is /home/me/build, /home/me, /home and
        // /.
        for (QString folder = QFileInfo(program).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
            if (fs.isWorldWritableFolder(folder))
                return {{},
                        QStringLiteral("%1 lies in %2, which every user may change; install the package, or "
                                       "run the station from a folder of your own")
                            .arg(program, folder)};
            // Tested after the root itself was checked. A folder that is its own parent also ends
            // the walk, which would otherwise never stop.
            if (QFileInfo(folder).isRoot() || folder == QFileInfo(folder).absolutePath())
                break;
        }
    }
    QStringList args{program};
    // Made absolute against today's working folder, as the session may start the program from
    // another.
    if (!envFile.isEmpty())
        args << QStringLiteral("--env") << QFileInfo(envFile).absoluteFilePath();
    return {args, QString()};
}

AutostartEntry::AutostartEntry(QString autostartFolder, QStringList command, QString problem)
    : m_folder(std::move(autostartFolder))
    , m_command(std::move(command))
    , m_problem(std::move(problem))
{
    // A problem handed in is kept, being the more telling one; the command is tried only without
    // it.
    if (m_problem.isEmpty() && !execValue(m_command))
        m_problem = QStringLiteral("%1 cannot be written in a desktop entry").arg(m_command.join(QLatin1Char(' ')));
}

AutostartEntry AutostartEntry::forCurrentUser(const QString& runningProgram, const QString& envFile)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as empty, which is not absolute, so unset and relative values both
    // fall back to ~/.config.
    if (!QDir::isAbsolutePath(config))
        config = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    FileSystem fs;
    fs.isExecutable = [](const QString& path) {
        const QFileInfo info(path);
        // Folders carry an execute bit too, hence the test for a file.
        return info.isFile() && info.isExecutable();
    };
    fs.isWorldWritableFolder = [](const QString& path) {
#ifndef Q_OS_WIN
        struct stat st
        { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWOTH);
#else
        Q_UNUSED(path);
        return false;
#endif
    };
    const Command command = commandFor(runningProgram, envFile, fs);
    return AutostartEntry(QDir(config).filePath(QStringLiteral("autostart")), command.args, command.problem);
}

QString AutostartEntry::path() const
{
    return QDir(m_folder).filePath(FileName);
}

QString AutostartEntry::text() const
{
    const std::optional<QString> exec = m_problem.isEmpty() ? execValue(m_command) : std::nullopt;
    if (!exec)
        return {};
    // The doubled % signs in the value survive, because arg() does not search the text it puts in.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Brindlecot Printing Tool\n"
                          "Comment=Receive and print the tournament's scorecards\n"
                          "Exec=%1\n"
                          "Icon=com.brindlecot.PrintStation\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(*exec);
}

bool AutostartEntry::isEnabled() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A session's settings tool switches an entry off in place.
    static const QRegularExpression off(QStringLiteral("^(Hidden=true|X-GNOME-Autostart-enabled=false)\\s*$"),
                                        QRegularExpression::MultilineOption);
    // MultilineOption lets ^ and $ match at each line, so the switch is found anywhere in the
    // file.
    return !QString::fromUtf8(file.readAll()).contains(off);
}

bool AutostartEntry::setEnabled(bool enabled)
{
    // An entry already absent counts as switched off, and removing one works even when a problem
    // forbids writing.
    if (!enabled)
        return !QFile::exists(path()) || QFile::remove(path());
    const QString entry = text();
    if (entry.isEmpty())
        return false;
    if (!QDir().mkpath(m_folder))
        return false;
    // The text goes to a temporary file that takes the entry's place on commit(), so a failed
    // write leaves the old entry whole.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.toUtf8());
    // Also false when the write above failed, which is why its result is not looked at there.
    return file.commit();
}
