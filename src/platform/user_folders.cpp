// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/user_folders.h"

#include "core/private_files.h"

#include <QDir>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {
QString absoluteVariable(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}
} // namespace

QString userStateFolder()
{
    if (const QString state = absoluteVariable("XDG_STATE_HOME"); !state.isEmpty())
        return state;
    return QDir(QDir::homePath()).filePath(QStringLiteral(".local/state"));
}

RuntimeFolder stationRuntimeFolder()
{
    const unsigned uid = ::geteuid();
    // A runtime folder the session names is the one to use, or to refuse:
    // Qt would quietly fall back to one in the shared temporary folder.
    QString runtime = absoluteVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        // Qt's own rule: <temp>/runtime-<user>, which it creates 0700. A
        // folder it finds wrong it refuses by answering nothing (and says so
        // on the console); it is then named here.
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty()) {
            const passwd* user = ::getpwuid(uid);
            runtime = QDir(QDir::tempPath())
                          .filePath(QStringLiteral("runtime-")
                                    + (user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid)));
        }
    }
    if (const auto problem = privateFolderProblem(runtime, folderFacts(runtime), uid))
        return {runtime, *problem};
    const QString station = QDir(runtime).filePath(StationFolderName);
    if (!folderFacts(station).exists && !QDir().mkdir(station, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {station, QStringLiteral("cannot create %1").arg(station)};
    if (const auto problem = privateFolderProblem(station, folderFacts(station), uid))
        return {station, *problem};
    return {station, QString()};
}
