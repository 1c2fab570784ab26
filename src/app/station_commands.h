// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

class PreferencesStore;

// This station's id and name and the account's other stations as the
// running station last heard them: {"station":{"id","name"},"others":[{"id",
// "name","boards","printers","version","every_card","last_heard",
// "seconds_ago","live"}]}. `rosterFile`: what the running station left in its
// runtime folder (missing or unreadable when none runs: no others then).
nlohmann::ordered_json stationsListing(PreferencesStore& preferences, const QString& rosterFile, const QDateTime& now);
// The same as lines for a person: "This station: Stage laptop (id …)" and one
// line per other station, as the window shows it.
QString stationsText(const nlohmann::ordered_json& listing);

// `print-station routes name NAME`: keeps NAME as this station's name; a
// running station takes it up and announces it. Returns the exit status.
int runStationNameCommand(const QStringList& args);
