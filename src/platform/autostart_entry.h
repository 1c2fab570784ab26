// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The station's entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart/), which desktop sessions read at log-in: a
// station that starts by itself is receiving print requests before anyone
// remembers to open it.
class AutostartEntry
{
public:
    // `autostartFolder`: e.g. ~/.config/autostart; `command`: the program's
    // absolute path and its arguments; `problem`: why no entry may be
    // written (empty when one may).
    AutostartEntry(QString autostartFolder, QStringList command, QString problem = QString());

    // For this user, by the base-directory rules, starting what
    // `commandFor` chooses.
    static AutostartEntry forCurrentUser(const QString& runningProgram, const QString& envFile);

    // What the session should start: the packaged program when it is
    // installed (it survives upgrades; a build folder does not), otherwise
    // the running one, but never one in a folder that every user may write
    // to (anyone could put their program in its place). `envFile`, when
    // given, goes along as --env. Empty with `problem` set when there is
    // nothing safe to start.
    struct Command
    {
        QStringList args;
        QString problem;
    };
    struct FileSystem
    {
        std::function<bool(const QString&)> isExecutable;
        std::function<bool(const QString&)> isWorldWritableFolder;
    };
    static Command commandFor(const QString& runningProgram, const QString& envFile, const FileSystem& fs);
    static inline const QString InstalledProgram = QStringLiteral("/usr/bin/print-station");

    // The Exec value for `args`, by the desktop-entry rules: an argument
    // with a reserved character is quoted, with " ` $ \ escaped in it; every
    // % is doubled; then the value is escaped as the file's strings are.
    // Nothing for an argument no entry can carry (a control character).
    static std::optional<QString> execValue(const QStringList& args);

    // True when the entry exists and no one switched it off in it.
    bool isEnabled() const;
    // Writes or removes the entry; false when the file could not be written
    // or removed, or when there is nothing safe to start (see `problem`).
    bool setEnabled(bool enabled);

    QString path() const;
    // The entry's text, as written; empty when none may be.
    QString text() const;
    // Why switching on cannot work, for the user; empty when it can.
    QString problem() const { return m_problem; }

    static inline const QString FileName = QStringLiteral("com.brindlecot.PrintStation.desktop");

private:
    QString m_folder;
    QStringList m_command;
    QString m_problem;
};
