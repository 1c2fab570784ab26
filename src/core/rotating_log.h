// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QFile>
#include <QString>

// A size-bounded log in one folder: lines are appended to station.log; when
// the next line would take it past the size limit, station.log becomes
// station.log.1, the older files move one number up and the oldest one is
// deleted, so the folder never holds more than `files` files of about
// `maxBytes` each. A station left running all day must not fill the disk.
class RotatingLog
{
public:
    struct Limits
    {
        qint64 maxBytes = 1024 * 1024;
        int files = 4; // station.log and three older ones
    };

    explicit RotatingLog(QString folder)
        : RotatingLog(std::move(folder), Limits())
    { }
    RotatingLog(QString folder, Limits limits);
    RotatingLog(const RotatingLog&) = delete;
    RotatingLog& operator=(const RotatingLog&) = delete;

    // Creates the folder (private to the user) and opens station.log for
    // appending; false with `error()` when that fails.
    bool open();
    // Appends one line (a line feed is added) and flushes it, so that a
    // crash loses nothing that was written.
    void append(const QString& line);

    QString folder() const { return m_folder; }
    QString path() const; // station.log
    QString path(int older) const; // station.log.N; 0 is station.log
    QString error() const { return m_error; }

    static inline const QString FileName = QStringLiteral("station.log");

private:
    void rotate();
    bool openFile();

    QString m_folder;
    Limits m_limits;
    QFile m_file;
    QString m_error;
};
