// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <optional>

// The station's own files hold player names, printer addresses and, without a
// keyring, the bearer token: whichever way in creates them first (the
// station, `print-station history` ...), they are the user's alone. Every
// folder and file of the station's is made through these two.

// Creates `folder` and any missing parents, each new one 0700, and takes
// away any access of group and others to `folder` itself. A folder that is
// a link, belongs to another user, cannot be made private, or lies under a
// folder of another user (other than the system's) is refused: false, with
// the reason naming the folder.
bool makePrivateFolder(const QString& folder, QString* error);

// Opens `file` for appending, created 0600 when missing, without following
// a link and only when it is the user's own; -1 with the reason otherwise.
int openPrivateFileForAppend(const QString& file, QString* error);

// Creates `file` empty (0600) when it is missing, and makes it 0600.
bool makePrivateFile(const QString& file, QString* error);

// What the file system says about one folder, without following a link.
struct FolderFacts
{
    bool exists = false;
    bool isFolder = false;
    bool isLink = false;
    unsigned ownerId = 0;
    int mode = 0; // permission bits, e.g. 0700
};
FolderFacts folderFacts(const QString& path);

// Why `path` is not a folder that `userId` alone may use (owned by that
// user, mode 0700, not a link), in words for the user; nothing when it is.
std::optional<QString> privateFolderProblem(const QString& path, const FolderFacts& facts, unsigned userId);
