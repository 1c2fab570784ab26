#include "platform/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The desktop-entry rules for an Exec value: a path with a space or a
// reserved character is quoted, and in it " ` $ \ are escaped.
QString execValue(const QString& program)
{
    static const QRegularExpression reserved(QStringLiteral("[\\s\"'\\\\><~|&;$*?#()`]"));
    if (!program.contains(reserved))
        return program;
    QString quoted = program;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('`'), QLatin1String("\\`"))
        .replace(QLatin1Char('$'), QLatin1String("\\$"));
    // The file format escapes the backslash once more.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

AutostartEntry::AutostartEntry(QString autostartFolder, QString program)
    : m_folder(std::move(autostartFolder))
    , m_program(std::move(program))
{ }

AutostartEntry AutostartEntry::forCurrentUser(const QString& program)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config))
        config = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    return AutostartEntry(QDir(config).filePath(QStringLiteral("autostart")), program);
}

QString AutostartEntry::path() const
{
    return QDir(m_folder).filePath(FileName);
}

QString AutostartEntry::text() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Brindlecot Printing Tool\n"
                          "Comment=Receive and print the tournament's scorecards\n"
                          "Exec=%1\n"
                          "Icon=com.brindlecot.PrintStation\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execValue(m_program));
}

bool AutostartEntry::isEnabled() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A session's settings tool switches an entry off in place.
    static const QRegularExpression off(QStringLiteral("^(Hidden=true|X-GNOME-Autostart-enabled=false)\\s*$"),
                                        QRegularExpression::MultilineOption);
    return !QString::fromUtf8(file.readAll()).contains(off);
}

bool AutostartEntry::setEnabled(bool enabled)
{
    if (!enabled)
        return !QFile::exists(path()) || QFile::remove(path());
    if (!QDir().mkpath(m_folder))
        return false;
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text().toUtf8());
    return file.commit();
}
