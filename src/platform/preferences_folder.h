// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <optional>

// Where the preferences file lives on Windows, as a pure function of what the
// system reports, so that it can be checked anywhere:
// <roaming AppData>\<CompanyName>\<ProductName>, each name made safe for a
// folder name, the product falling back to the program file's name and the
// company level left out when there is no company name.

struct WindowsFolderInputs
{
    std::optional<QString> roamingAppData; // the known folder; absent when the lookup failed
    std::optional<QString> companyName; // version information "CompanyName"
    std::optional<QString> productName; // version information "ProductName"
    QString executableFileName; // e.g. "print-station.exe"
};

struct WindowsPreferencesFolder
{
    QString path;
    bool mayCreate = false; // Windows' classic path limit: create only up to 260 characters
};

// Replaces < > : " / \ | ? * by "_", cuts trailing white space, then
// trailing full stops, then cuts to 255 characters; empty counts as absent.
std::optional<QString> safeFolderName(const QString& name);

// Absent when the known folder cannot be determined.
std::optional<WindowsPreferencesFolder> windowsPreferencesFolder(const WindowsFolderInputs& in);

constexpr int WindowsMaxPath = 260;
