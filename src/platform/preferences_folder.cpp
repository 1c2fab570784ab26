// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/preferences_folder.h"

// Turns the names and folder the system reports into the preferences path, touching no disk.
// safeFolderName cleans one name and yields nothing when no character is left;
// windowsPreferencesFolder uses that to choose the fallback for the product and to drop the
// company level.
std::optional<QString> safeFolderName(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*': c = QLatin1Char('_'); break;
        default: break;
        }
    }
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1).isSpace())
        --end;
    while (end > 0 && out.at(end - 1) == QLatin1Char('.'))
        --end;
    out.truncate(end);
    out.truncate(255);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

std::optional<WindowsPreferencesFolder> windowsPreferencesFolder(const WindowsFolderInputs& in)
{
    if (!in.roamingAppData || in.roamingAppData->isEmpty())
        return std::nullopt;
    // A product name such as "..." is cut to nothing and so falls back like a missing one.
    std::optional<QString> product = in.productName ? safeFolderName(*in.productName) : std::nullopt;
    if (!product) {
        QString stem = in.executableFileName;
        const qsizetype slash = std::max(stem.lastIndexOf(QLatin1Char('\\')), stem.lastIndexOf(QLatin1Char('/')));
        // With no separator slash is -1, so the whole name stays.
        stem = stem.mid(slash + 1);
        const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
        // A leading dot is no extension: "print-station.exe" gives "print-station", ".exe" stays
        // whole.
        if (dot > 0)
            stem.truncate(dot);
        product = stem;
    }
    const std::optional<QString> company = in.companyName ? safeFolderName(*in.companyName) : std::nullopt;

    QString path = *in.roamingAppData;
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (company)
        path += QLatin1Char('\\') + *company;
    path += QLatin1Char('\\') + *product;
    // The length is the folder's alone: 260 passes, 261 does not.
    return WindowsPreferencesFolder{path, path.size() <= WindowsMaxPath};
}
