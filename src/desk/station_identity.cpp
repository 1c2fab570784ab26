// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/station_identity.h"

#include "desk/station_roster.h"
#include "platform/preferences_store.h"

#include <QSysInfo>
#include <QUuid>

// Reads this station's id and name from the preferences and supplies one where nothing usable is
// stored: a random UUID as the id, the host name or a fixed text as the name. A stored name passes
// the same check as a newly given one, so an unacceptable entry falls back to the host name. With
// `keep` false a made id is only returned, so calling again before it is stored makes a different
// one.
QString stationIdOf(PreferencesStore& preferences, bool keep)
{
    if (const auto id = preferences.readText(StationIdKey); id && !id->trimmed().isEmpty())
        return id->trimmed().left(MaxStationIdChars);
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Two processes making the id at once keep the first that reached the
    // file; memory takes it when the update lands.
    if (keep)
        preferences.update(StationIdKey, [made](const std::optional<QString>& current) {
            PreferencesStore::Change change;
            change.value = current && !current->trimmed().isEmpty() ? *current : made;
            return change;
        });
    return made;
}

QString stationNameOf(const PreferencesStore& preferences)
{
    if (const auto name = preferences.readText(StationNameKey)) {
        if (const auto kept = acceptableStationName(*name, nullptr))
            return *kept;
    }
    // Cut to the limit StationAnnouncement::fromJson sets for a name; a longer one would make it
    // refuse the whole announcement.
    const QString host = QSysInfo::machineHostName().left(MaxStationNameChars);
    return host.isEmpty() ? QStringLiteral("Print station") : host;
}

std::optional<QString> acceptableStationName(const QString& name, QString* problem)
{
    const QString trimmed = name.trimmed();
    const auto fail = [&](const QString& why) -> std::optional<QString> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (trimmed.isEmpty())
        return fail(QStringLiteral("A station's name cannot be empty"));
    if (trimmed.size() > MaxStationNameChars)
        return fail(QStringLiteral("A station's name can have at most %1 characters").arg(MaxStationNameChars));
    // Trimming has already taken tabs and line breaks off the ends, so those met here are inside
    // the name.
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control)
            return fail(QStringLiteral("A station's name cannot hold control characters"));
    return trimmed;
}
