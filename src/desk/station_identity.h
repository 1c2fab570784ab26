// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

#include <optional>

class PreferencesStore;

// Preferences keys of this station's identity and its one switch.
inline const QString StationIdKey = QStringLiteral("station_id");
inline const QString StationNameKey = QStringLiteral("station_name");
inline const QString PrintsEveryCardKey = QStringLiteral("prints_every_card");
// Set once another station of the account has been heard here: from then on
// cards wait for the others' answers after each join (see StationsState).
inline const QString OtherStationsSeenKey = QStringLiteral("other_stations_seen");

// This station's lasting id (made and kept the first time it is asked for)
// and its name (the host name until one is given).
// `keep` false: a new id is made but not yet written (the caller keeps it
// once it is first used, so that a station that never joins writes nothing).
QString stationIdOf(PreferencesStore& preferences, bool keep = true);
QString stationNameOf(const PreferencesStore& preferences);
// A name as it may be kept: trimmed, at most MaxStationNameChars, no control
// characters; none, with `problem`, when nothing is left or it is too long.
std::optional<QString> acceptableStationName(const QString& name, QString* problem);
