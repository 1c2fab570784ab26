// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr QFile::Permissions OwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions OwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
} // namespace

bool makePrivateFolder(const QString& folder, QString* error)
{
    QStringList missing;
    QFileInfo probe(folder);
    while (!probe.exists() && !probe.isSymLink()) {
        missing.prepend(probe.absoluteFilePath());
        const QString parent = probe.absolutePath();
        if (parent == probe.absoluteFilePath())
            break;
        probe = QFileInfo(parent);
    }
    for (const QString& dir : missing) {
        if (!QDir().mkdir(dir, OwnerOnlyFolder) && !QFileInfo(dir).isDir()) {
            *error = QStringLiteral("Cannot create folder %1").arg(dir);
            return false;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    // An earlier version, or a command, may have made it with the umask's
    // mode: others lose their access; the owner's own is left as it is (a
    // folder made read-only stays so, and its writes fail as they should).
#ifndef Q_OS_WIN
    struct stat st
    { };
    const QByteArray name = QFile::encodeName(folder);
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 077) != 0)
        ::chmod(name.constData(), st.st_mode & 0700);
#endif
    return true;
}

bool makePrivateFile(const QString& file, QString* error)
{
#ifndef Q_OS_WIN
    // Created with its mode, never readable by others for an instant.
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = QStringLiteral("Cannot create %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok) {
        *error = QStringLiteral("Cannot make %1 private").arg(file);
        return false;
    }
    return true;
#else
    QFile f(file);
    if (!f.open(QIODevice::Append)) {
        *error = f.errorString();
        return false;
    }
    return f.setPermissions(OwnerOnlyFile);
#endif
}

FolderFacts folderFacts(const QString& path)
{
    FolderFacts facts;
#ifndef Q_OS_WIN
    struct stat st
    { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return facts;
    facts.exists = true;
    facts.isLink = S_ISLNK(st.st_mode);
    facts.isFolder = S_ISDIR(st.st_mode);
    facts.ownerId = st.st_uid;
    facts.mode = int(st.st_mode & 07777);
#else
    const QFileInfo info(path);
    facts.exists = info.exists();
    facts.isFolder = info.isDir();
    facts.isLink = info.isSymLink();
#endif
    return facts;
}

std::optional<QString> privateFolderProblem(const QString& path, const FolderFacts& facts, unsigned userId)
{
    if (!facts.exists)
        return QStringLiteral("%1 does not exist").arg(path);
    if (facts.isLink)
        return QStringLiteral("%1 is a symbolic link").arg(path);
    if (!facts.isFolder)
        return QStringLiteral("%1 is not a folder").arg(path);
    if (facts.ownerId != userId)
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(path).arg(facts.ownerId);
    if (facts.mode != 0700)
        return QStringLiteral("%1 has mode %2, not 0700")
            .arg(path, QString::number(facts.mode, 8).rightJustified(4, QLatin1Char('0')));
    return std::nullopt;
}
