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
#ifndef Q_OS_WIN
    // A folder another user made first (in a shared XDG_STATE_HOME, say), or
    // a link put in its place, would let them read the station's files or
    // turn its writes onto files of the user's: it is refused, never used.
    const unsigned uid = ::geteuid();
    FolderFacts facts = folderFacts(folder);
    if (facts.exists && facts.isFolder && !facts.isLink && facts.ownerId == uid && (facts.mode & 077) != 0) {
        // An earlier version, or a command, may have made it with the
        // umask's mode: others lose their access; the owner's own is left
        // as it is (a folder made read-only stays so, and its writes fail as
        // they should).
        const QByteArray name = QFile::encodeName(folder);
        if (::chmod(name.constData(), mode_t(facts.mode & 0700)) != 0) {
            *error = QStringLiteral("Cannot make %1 private: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        facts = folderFacts(folder);
    }
    if (!facts.exists || !facts.isFolder || facts.isLink || facts.ownerId != uid || (facts.mode & 077) != 0) {
        FolderFacts strict = facts;
        // Only the owner's access is the user's to choose.
        strict.mode = (facts.mode & 077) == 0 ? 0700 : facts.mode;
        *error = privateFolderProblem(folder, strict, uid).value_or(QStringLiteral("%1 is not a folder").arg(folder));
        return false;
    }
    // A folder above it that belongs to another user (not the system) could
    // have this one swapped for theirs at any moment.
    for (QString above = QFileInfo(folder).absolutePath(); !above.isEmpty();) {
        struct stat st
        { };
        if (::stat(QFile::encodeName(above).constData(), &st) == 0 && st.st_uid != uid && st.st_uid != 0) {
            *error = QStringLiteral("%1 belongs to another user (uid %2)").arg(above).arg(st.st_uid);
            return false;
        }
        const QString parent = QFileInfo(above).absolutePath();
        if (parent == above)
            break;
        above = parent;
    }
#else
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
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

int openPrivateFileForAppend(const QString& file, QString* error)
{
#ifndef Q_OS_WIN
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = errno == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(file)
                                : QStringLiteral("Cannot open %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    struct stat st
    { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        *error = S_ISREG(st.st_mode) ? QStringLiteral("%1 belongs to another user (uid %2)").arg(file).arg(st.st_uid)
                                     : QStringLiteral("%1 is not a plain file").arg(file);
        ::close(fd);
        return -1;
    }
    ::fchmod(fd, 0600);
    return fd;
#else
    Q_UNUSED(file);
    *error = QStringLiteral("not available here");
    return -1;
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
