#pragma once

#include <QString>

// The station's entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart/), which desktop sessions read at log-in: a
// station that starts by itself is receiving print requests before anyone
// remembers to open it.
class AutostartEntry
{
public:
    // `autostartFolder`: e.g. ~/.config/autostart; `program`: the absolute
    // path of the executable to start.
    AutostartEntry(QString autostartFolder, QString program);

    // For this user and this program, by the base-directory rules.
    static AutostartEntry forCurrentUser(const QString& program);

    // True when the entry exists and no one switched it off in it.
    bool isEnabled() const;
    // Writes or removes the entry; false when the file could not be written
    // or removed.
    bool setEnabled(bool enabled);

    QString path() const;
    // The entry's text, as written.
    QString text() const;

    static inline const QString FileName = QStringLiteral("com.brindlecot.PrintStation.desktop");

private:
    QString m_folder;
    QString m_program;
};
