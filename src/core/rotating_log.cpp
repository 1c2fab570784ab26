// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/rotating_log.h"

#include "core/private_files.h"

#include <QDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

RotatingLog::RotatingLog(QString folder, Limits limits)
    : m_folder(std::move(folder))
    , m_limits(limits)
{
    if (m_limits.files < 1)
        m_limits.files = 1;
}

QString RotatingLog::path() const
{
    return path(0);
}

QString RotatingLog::path(int older) const
{
    const QString name = older == 0 ? FileName : FileName + QLatin1Char('.') + QString::number(older);
    return QDir(m_folder).filePath(name);
}

bool RotatingLog::open()
{
    // The log names the account's e-mail address and the service's
    // addresses: readable by its user only.
    if (!makePrivateFolder(m_folder, &m_error))
        return false;
    return openFile();
}

bool RotatingLog::openFile()
{
    m_file.setFileName(path());
#ifndef Q_OS_WIN
    // A link in the log's place would send the station's lines (and what
    // outsiders put in them) into whatever file it names.
    const int fd = openPrivateFileForAppend(path(), &m_error);
    if (fd < 0)
        return false;
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        m_error = m_file.errorString();
        ::close(fd);
        return false;
    }
#else
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner)) {
        m_error = m_file.errorString();
        return false;
    }
#endif
    return true;
}

void RotatingLog::append(const QString& line)
{
    if (!m_file.isOpen())
        return;
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_limits.maxBytes)
        rotate();
    if (!m_file.isOpen())
        return;
    m_file.write(bytes);
    m_file.flush();
}

void RotatingLog::rotate()
{
    m_file.close();
    QFile::remove(path(m_limits.files - 1));
    for (int n = m_limits.files - 2; n >= 0; --n)
        QFile::rename(path(n), path(n + 1));
    openFile();
}
