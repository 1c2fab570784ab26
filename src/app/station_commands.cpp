// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/station_commands.h"

#include "app/command_line.h"
#include "app/commands.h"
#include "app/station.h"
#include "core/json_text.h"
#include "desk/station_directory.h"
#include "platform/preferences_store.h"
#include "platform/user_folders.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// What the running station left, or nothing.
std::optional<Json> readRoster(const QString& rosterFile)
{
    // An empty path, a file that will not open, text that does not parse and a root that is no
    // object all end as nothing, so the listing shows no other stations instead of failing.
    if (rosterFile.isEmpty())
        return std::nullopt;
    QFile file(rosterFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read, so a runaway file cannot fill the memory.
    std::optional<Json> doc = parseJson(file.read(1024 * 1024).toStdString());
    if (!doc || !doc->is_object())
        return std::nullopt;
    return doc;
}

} // namespace

// The listing is built in the order it is printed: ordered_json keeps keys as inserted. The time
// comes in as `now`, so every age in one listing is measured from the same moment.
nlohmann::ordered_json stationsListing(PreferencesStore& preferences, const QString& rosterFile, const QDateTime& now)
{
    Json out = Json::object();
    Json self = Json::object();
    self["id"] = stationIdOf(preferences).toStdString();
    self["name"] = stationNameOf(preferences).toStdString();
    out["station"] = std::move(self);
    Json others = Json::array();
    if (const std::optional<Json> roster = readRoster(rosterFile)) {
        // Gone is what the station that heard them counts as gone.
        qint64 goneAfterMs = StationGoneAfterMs;
        const auto limit = roster->find("gone_after_s");
        // Only a positive whole number of seconds replaces the built-in limit: 90 gives 90000 ms,
        // while 0, -5, 1.5 or "90" leave StationGoneAfterMs in force.
        if (limit != roster->end() && limit->is_number_integer() && limit->get<qint64>() > 0)
            goneAfterMs = limit->get<qint64>() * 1000;
        const auto list = roster->find("others");
        if (list != roster->end() && list->is_array()) {
            for (const Json& station : *list) {
                // Read back through the same bounds as from the channel.
                QString problem;
                const auto heard = StationAnnouncement::fromJson(station, &problem);
                const auto at = station.find("last_heard");
                // One bad entry is passed over and the rest are still listed. The type check has
                // to come before get<std::string>(), which throws on anything but a string.
                if (!heard || at == station.end() || !at->is_string())
                    continue;
                const QDateTime heardAt =
                    QDateTime::fromString(QString::fromStdString(at->get<std::string>()), Qt::ISODateWithMs);
                // A time that cannot be read counts as exactly the limit old, so the station is
                // still listed, with an age that can be printed.
                const qint64 agoMs = heardAt.isValid() ? heardAt.msecsTo(now) : goneAfterMs;
                Json s = heard->toJson();
                s.erase("reason");
                s["last_heard"] = at->get<std::string>();
                // Whole seconds, the fraction dropped: 12900 ms becomes 12. `live` is worked out
                // from the milliseconds, before that loss.
                s["seconds_ago"] = agoMs / 1000;
                s["live"] = isStationLive(0, agoMs, goneAfterMs);
                others.push_back(std::move(s));
            }
        }
    }
    out["others"] = std::move(others);
    return out;
}

// Expects a listing shaped as stationsListing makes it: at() throws when a key is missing.
QString stationsText(const nlohmann::ordered_json& listing)
{
    const Json& self = listing.at("station");
    // Both values go in with one arg() call, so a name that itself contains "%2" is shown as typed
    // and not filled in with the id.
    QString text = QStringLiteral("This station: %1 (id %2)\n")
                       .arg(QString::fromStdString(self.at("name").get<std::string>()),
                            QString::fromStdString(self.at("id").get<std::string>()));
    const Json& others = listing.at("others");
    if (others.empty())
        return text + QStringLiteral("No other station of this account heard.\n");
    text += QStringLiteral("Other stations:\n");
    for (const Json& station : others) {
        const auto heard = StationAnnouncement::fromJson(station, nullptr);
        if (heard)
            text += QStringLiteral("  ") + otherStationLine(*heard, station.at("seconds_ago").get<qint64>() * 1000,
                                                     station.at("live").get<bool>())
                + QLatin1Char('\n');
    }
    return text;
}

int runStationNameCommand(const QStringList& args)
{
    if (args.size() != 1)
        return CommandLine::fail(nullptr,
                                 QStringLiteral("'routes name' takes the station's name, e.g. "
                                                "print-station routes name \"Bar laptop\""),
                                 2);
    QString problem;
    const auto name = acceptableStationName(args.first(), &problem);
    // The name is judged before the preferences are opened, so a refused one changes nothing.
    if (!name)
        return CommandLine::fail(nullptr, problem, 2);
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // locals are declared before it and outlive it.
    int argc = 1;
    char program[] = "print-station";
    char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    CommandLine::useStationNames();
    PreferencesStore preferences(PreferencesStore::defaultFilePath());
    if (const auto trouble = preferences.loadProblem())
        return CommandLine::fail(nullptr, *trouble);
    bool failed = false;
    QString why;
    // Connected before the first change, so a failed write of the id is caught as well as one of
    // the name.
    QObject::connect(&preferences, &PreferencesStore::writeFailed, [&](const QString&, const QString& reason) {
        failed = true;
        why = reason;
    });
    stationIdOf(preferences); // made now if it never was, so the listing and the station agree
    preferences.update(StationNameKey, [name = *name](const std::optional<QString>&) {
        PreferencesStore::Change change;
        change.value = name;
        return change;
    });
    // `failed` is read only after the flush, once the pending changes have been put to the file.
    preferences.flush();
    if (failed)
        return CommandLine::fail(nullptr, QStringLiteral("the name could not be kept: ") + why);
    std::fputs(qPrintable(stationsText(stationsListing(preferences, Station::rosterFileIn(stationRuntimeFolder().path),
                                                       QDateTime::currentDateTimeUtc()))),
               stdout);
    return 0;
}
