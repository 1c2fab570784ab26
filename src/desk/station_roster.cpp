// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/station_roster.h"

#include "core/json_text.h"

namespace {

// The result keeps two cases apart: none means the message must be refused, while empty text means
// an optional member was absent, null or blank. So callers test the optional first and isEmpty()
// second. `required` refuses only an absent or null member; text that is blank after trimming
// still passes, which is why idMember checks for it. The length is counted after trimming.
std::optional<QString> textMember(const Json& object, const char* key, qsizetype maxChars, bool required,
                                  QString* problem)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        if (required && problem)
            *problem = QStringLiteral("no \"%1\"").arg(QLatin1String(key));
        return required ? std::nullopt : std::optional<QString>(QString());
    }
    if (!it->is_string()) {
        if (problem)
            *problem = QStringLiteral("\"%1\" is not text").arg(QLatin1String(key));
        return std::nullopt;
    }
    QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    if (text.size() > maxChars) {
        if (problem)
            *problem = QStringLiteral("\"%1\" is longer than %2 characters").arg(QLatin1String(key)).arg(maxChars);
        return std::nullopt;
    }
    // A control character has no place in a name shown on the screen.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) {
            if (problem)
                *problem = QStringLiteral("\"%1\" holds a control character").arg(QLatin1String(key));
            return std::nullopt;
        }
    return text;
}

// Why `data` is no message of a station at all; empty when it may be one.
QString outsideBounds(const Json& data)
{
    // Both fromJson functions run this check first, so their member lookups can count on having an
    // object.
    if (!data.is_object())
        return QStringLiteral("not a JSON object");
    if (compactJsonUtf8(data, MaxAnnouncementBytes + 1).size() > MaxAnnouncementBytes)
        return QStringLiteral("larger than %1 KiB").arg(MaxAnnouncementBytes / 1024);
    return {};
}

// A station's id: text that is not empty.
std::optional<QString> idMember(const Json& object, const char* key, QString* problem)
{
    auto id = textMember(object, key, MaxStationIdChars, true, problem);
    if (id && id->isEmpty()) {
        if (problem)
            *problem = QStringLiteral("\"%1\" is empty").arg(QLatin1String(key));
        return std::nullopt;
    }
    return id;
}

} // namespace

// These words are the wire form of "reason", and fromJson compares against them. If one is
// changed, a station that still knows the old word reads the new one as periodic.
QString reasonName(AnnouncementReason reason)
{
    switch (reason) {
    case AnnouncementReason::Joined: return QStringLiteral("joined");
    case AnnouncementReason::Changed: return QStringLiteral("changed");
    case AnnouncementReason::Answer: return QStringLiteral("answer");
    case AnnouncementReason::Leaving: return QStringLiteral("leaving");
    default: return QStringLiteral("periodic");
    }
}

Json StationAnnouncement::toJson() const
{
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["boards"] = boards.text().toStdString();
    Json list = Json::array();
    // The bounds are applied in fromJson, not here: a 17th printer would go out and make the
    // receiver refuse the whole announcement, so what is put in must already keep within them.
    for (const PrinterReport& p : printers) {
        Json printer = Json::object();
        printer["name"] = p.name.toStdString();
        printer["ready"] = p.ready;
        printer["problem"] = p.problem.toStdString();
        list.push_back(std::move(printer));
    }
    j["printers"] = std::move(list);
    j["version"] = version.toStdString();
    j["every_card"] = printsEveryCard;
    j["reason"] = reasonName(reason).toStdString();
    // `since` travels only together with a session; without one, both are left out and fromJson
    // yields an empty session and 0.
    if (!session.isEmpty()) {
        j["session"] = session.toStdString();
        j["since"] = since;
    }
    return j;
}

// All or nothing: the first member that breaks a rule ends the reading with its reason in
// `problem`, and no partly filled announcement gets out. Absent optional members keep their
// defaults and unknown members are ignored. Only "reason" and a printer's "ready" are lenient
// about a wrong type.
std::optional<StationAnnouncement> StationAnnouncement::fromJson(const Json& data, QString* problem)
{
    const auto fail = [&](const QString& why) -> std::optional<StationAnnouncement> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (const QString outside = outsideBounds(data); !outside.isEmpty())
        return fail(outside);

    StationAnnouncement a;
    const auto id = idMember(data, "id", problem);
    if (!id)
        return std::nullopt;
    a.id = *id;
    const auto name = textMember(data, "name", MaxStationNameChars, false, problem);
    if (!name)
        return std::nullopt;
    // The id stands in for a missing or blank name, so an accepted announcement has a name that is
    // not empty.
    a.name = name->isEmpty() ? a.id : *name;
    const auto version = textMember(data, "version", MaxStationNameChars, false, problem);
    if (!version)
        return std::nullopt;
    a.version = *version;
    const auto boards = textMember(data, "boards", MaxStationBoardsChars, false, problem);
    if (!boards)
        return std::nullopt;
    if (!boards->isEmpty()) {
        QString why;
        const auto set = BoardSet::parse(*boards, &why);
        if (!set)
            return fail(QStringLiteral("\"boards\" cannot be read: ") + why);
        a.boards = *set;
    }
    if (const auto every = data.find("every_card"); every != data.end()) {
        if (!every->is_boolean())
            return fail(QStringLiteral("\"every_card\" is not true or false"));
        a.printsEveryCard = every->get<bool>();
    }
    if (const auto printers = data.find("printers"); printers != data.end()) {
        if (!printers->is_array())
            return fail(QStringLiteral("\"printers\" is not a list"));
        if (printers->size() > std::size_t(MaxStationPrinters))
            return fail(QStringLiteral("more than %1 printers").arg(MaxStationPrinters));
        for (const Json& p : *printers) {
            if (!p.is_object())
                return fail(QStringLiteral("a printer is not a JSON object"));
            PrinterReport report;
            const auto pname = textMember(p, "name", MaxStationNameChars * 2, false, problem);
            // Read only once the name was accepted; otherwise a second failure would overwrite the
            // first reason in `problem`.
            const auto pproblem =
                pname ? textMember(p, "problem", MaxStationNameChars * 4, false, problem) : std::nullopt;
            if (!pname || !pproblem)
                return std::nullopt;
            report.name = *pname;
            report.problem = *pproblem;
            const auto ready = p.find("ready");
            // Only an explicit true counts as ready. A missing "ready" or one of another type
            // means not ready, and does not cost the rest of the announcement.
            report.ready = ready != p.end() && ready->is_boolean() && ready->get<bool>();
            a.printers.push_back(std::move(report));
        }
    }
    // Set first as the fallback: a missing or unknown word leaves it in place, which is also why
    // Periodic is not among the reasons tried below.
    a.reason = AnnouncementReason::Periodic;
    if (const auto reason = data.find("reason"); reason != data.end() && reason->is_string()) {
        const QString word = QString::fromStdString(reason->get<std::string>());
        for (AnnouncementReason r : {AnnouncementReason::Joined, AnnouncementReason::Changed,
                                     AnnouncementReason::Answer, AnnouncementReason::Leaving})
            if (reasonName(r) == word)
                a.reason = r;
    }
    const auto session = textMember(data, "session", MaxStationIdChars, false, problem);
    if (!session)
        return std::nullopt;
    a.session = *session;
    // A null counts as absent and leaves 0. A number written with a fraction, even 1.0, is not an
    // integer to the JSON library and refuses the announcement.
    if (const auto since = data.find("since"); since != data.end() && !since->is_null()) {
        if (!since->is_number_integer())
            return fail(QStringLiteral("\"since\" is not a whole number"));
        a.since = since->get<qint64>();
    }
    return a;
}

Json CardsTaken::toJson() const
{
    Json j = Json::object();
    j["station"] = station.toStdString();
    Json list = Json::array();
    // The list is not split here: fromJson refuses more than MaxCardsPerTaken cards, so a longer
    // list has to be sent as several messages.
    for (const QString& card : cards)
        list.push_back(card.toStdString());
    j["cards"] = std::move(list);
    return j;
}

std::optional<CardsTaken> CardsTaken::fromJson(const Json& data, QString* problem)
{
    const auto fail = [&](const QString& why) -> std::optional<CardsTaken> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (const QString outside = outsideBounds(data); !outside.isEmpty())
        return fail(outside);
    CardsTaken taken;
    const auto station = idMember(data, "station", problem);
    if (!station)
        return std::nullopt;
    taken.station = *station;
    const auto cards = data.find("cards");
    if (cards == data.end() || !cards->is_array())
        return fail(QStringLiteral("\"cards\" is not a list"));
    if (cards->size() > std::size_t(MaxCardsPerTaken))
        return fail(QStringLiteral("more than %1 cards").arg(MaxCardsPerTaken));
    for (const Json& card : *cards) {
        // This size is in UTF-8 bytes, whereas textMember counts QString characters. One unfit
        // entry refuses the whole list, so none of its cards count as taken.
        if (!card.is_string() || card.get_ref<const std::string&>().size() > 40)
            return fail(QStringLiteral("a card is not a short text"));
        taken.cards << QString::fromStdString(card.get<std::string>());
    }
    return taken;
}

namespace {
// Shared by the whole process and read without a lock, hence the rule to set it once at start.
// Until then it holds the defaults.
StationTiming runTiming;
}

const StationTiming& stationTiming()
{
    return runTiming;
}

void setStationGoneAfterMs(qint64 goneAfterMs)
{
    runTiming.goneAfterMs = std::max<qint64>(goneAfterMs, 5'000);
    // Worked out from the raised value, not the argument, so the ratio holds at the floor too:
    // 60,000 gives 24,000, while 1,000 is raised to 5,000 and gives 2,000.
    runTiming.announceEveryMs = runTiming.goneAfterMs * 2 / 5;
}

bool isStationLive(qint64 heardAtMs, qint64 nowMs)
{
    return isStationLive(heardAtMs, nowMs, runTiming.goneAfterMs);
}

bool isStationLive(qint64 heardAtMs, qint64 nowMs, qint64 goneAfterMs)
{
    // The limit itself is already gone: with 75,000, a station heard 74,999 ms ago is live and one
    // heard 75,000 ms ago is not.
    return nowMs - heardAtMs < goneAfterMs;
}

// One pass keeps two candidates, the smallest id that names the board and the smallest live id, so
// the order of `others` does not matter. Say this station is "b" without the board, "a" is live
// without it and "c" is live with it: "c" prints. Once "c" falls silent, no owner is left and "a"
// prints as the catch-all. Stations agree only while they hold the same view of who is live and
// with which boards.
QString stationForBoard(const BoardKey& board, const StationView& self, bool printsEveryCard,
                        const std::vector<StationView>& others, qint64 nowMs)
{
    // Decided before the others are looked at. StationView has no field for this switch, so
    // another station applying the rule still chooses by boards alone.
    if (printsEveryCard)
        return self.id;
    QString owner;
    // Starting from this station's own id means a station that hears no other gets every card.
    QString catchAll = self.id;
    if (self.boards.contains(board))
        owner = self.id;
    for (const StationView& other : others) {
        if (!isStationLive(other.heardAtMs, nowMs))
            continue;
        if (other.id < catchAll)
            catchAll = other.id;
        // The empty check is needed because an empty string sorts before every id: without it, no
        // other station could become the first owner.
        if (other.boards.contains(board) && (owner.isEmpty() || other.id < owner))
            owner = other.id;
    }
    return owner.isEmpty() ? catchAll : owner;
}
