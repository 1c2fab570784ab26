// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "printers/board_routes.h"

#include "core/json_text.h"

#include <algorithm>

namespace {

// Board numbers are small; a run of digits longer than this is no number a
// venue uses, and is matched as text rather than risk an overflow.
constexpr int MaxBoardDigits = 9;

// The first run of digits in `text`, when it is short enough to be a board.
std::optional<qint64> firstWholeNumber(const QString& text)
{
    qsizetype at = 0;
    // Digits are compared with the plain '0' to '9' range, because the subtraction of '0' below
    // gives a wrong value for the digits of other scripts. Text without such a digit ends the scan
    // at its size and yields none.
    while (at < text.size() && !(text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9')))
        ++at;
    if (at == text.size())
        return std::nullopt;
    qint64 value = 0;
    int digits = 0;
    for (; at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'); ++at) {
        // The count is tested before the multiplication, so `value` holds at most nine digits.
        // Leading zeros count too: a run of ten digits gives none even when its value is small,
        // and the text is then matched as a name.
        if (++digits > MaxBoardDigits)
            return std::nullopt;
        value = value * 10 + (text.at(at).unicode() - '0');
    }
    return value;
}

// "8", " 8 " → 8; anything else (a name, "8a") → none.
std::optional<qint64> plainNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The length limit comes before the conversion, so toLongLong cannot overflow and its result
    // needs no check. An empty half, as on the right of "1-", counts as no number.
    if (trimmed.isEmpty() || trimmed.size() > MaxBoardDigits)
        return std::nullopt;
    for (QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return trimmed.toLongLong();
}

// The dashes an organiser may type between two numbers: "1-8", "1–8", "1—8".
qsizetype rangeDash(const QString& entry)
{
    // The first dash splits the entry. "1-2-3" becomes "1" and "2-3"; the second half is no plain
    // number, so `parse` refuses the entry.
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const QChar c = entry.at(i);
        if (c == QLatin1Char('-') || c == QChar(0x2013) || c == QChar(0x2014))
            return i;
    }
    return -1;
}

QString rangeText(qint64 first, qint64 last)
{
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

} // namespace

BoardKey boardKeyOf(const QString& boardText)
{
    BoardKey key;
    key.number = firstWholeNumber(boardText);
    // A name is kept only when there is no number, so "Stage 2" has the same key as "Board 2".
    // Runs of spaces collapse here as they do for the entries in `parse`; without that, a name
    // typed with two spaces would not match.
    if (!key.number)
        key.name = boardText.simplified().toCaseFolded();
    return key;
}

std::optional<BoardSet> BoardSet::parse(const QString& text, QString* problem)
{
    BoardSet set;
    const QStringList entries = text.split(QLatin1Char(','));
    for (const QString& raw : entries) {
        const QString entry = raw.simplified();
        // Empty entries are passed over, so a trailing comma or "1,,2" is no error. Text made of
        // nothing else is caught by the empty-set check at the end.
        if (entry.isEmpty())
            continue;
        const qsizetype dash = rangeDash(entry);
        if (dash >= 0) {
            // Both halves must be whole numbers by themselves. Two numbers make a range, put in
            // ascending order because `addRange` expects first <= last; exactly one number is an
            // error; with none, the entry goes on to be read as a single board or name.
            const auto first = plainNumber(entry.left(dash));
            const auto last = plainNumber(entry.mid(dash + 1));
            if (first && last) {
                set.addRange(std::min(*first, *last), std::max(*first, *last));
                continue;
            }
            // "Stage-left" is a name; "3-x" and "1-" are ranges gone wrong.
            if (first || last) {
                if (problem)
                    *problem = QStringLiteral("\"%1\" is not a range of boards such as 1-8").arg(entry);
                return std::nullopt;
            }
        }
        // The entry goes through the same function as a game's board text, so both sides of a
        // later match follow one rule. `addName` gets the entry and not the folded key, to keep
        // the spelling for `text`.
        const BoardKey key = boardKeyOf(entry);
        if (key.number)
            set.addRange(*key.number, *key.number);
        else
            set.addName(entry);
    }
    if (set.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("No boards named: write numbers, ranges and names such as 1-8, 12, Stage");
        return std::nullopt;
    }
    return set;
}

// Restores the order and the gaps of m_ranges after each addition. Callers must pass first <=
// last. With 1-4 and 12 held, adding 5-8 sorts to 1-4, 5-8, 12; 5 <= 4 + 1 joins the first two
// into 1-8, and 12 > 8 + 1 stays apart.
void BoardSet::addRange(qint64 first, qint64 last)
{
    m_ranges.emplace_back(first, last);
    std::sort(m_ranges.begin(), m_ranges.end());
    // Ranges that overlap or touch (1-4 and 5-8) become one (1-8).
    std::vector<std::pair<qint64, qint64>> merged;
    for (const auto& range : m_ranges) {
        // Sorting by first number means that a range can only join the last merged one. The larger
        // end is kept because a range may lie inside its predecessor: 3-5 after 1-10 must leave
        // 1-10.
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    m_ranges = std::move(merged);
}

void BoardSet::addName(const QString& name)
{
    // m_names and m_folded grow together, so an index means the same name in both; `intersection`
    // depends on that. A name that differs only in case is dropped, and the first spelling stays.
    const QString folded = name.toCaseFolded();
    if (m_folded.contains(folded))
        return;
    m_names.append(name);
    m_folded.append(folded);
}

bool BoardSet::contains(const BoardKey& key) const
{
    if (key.number) {
        const qint64 n = *key.number;
        return std::any_of(m_ranges.begin(), m_ranges.end(),
                           [n](const auto& range) { return range.first <= n && n <= range.second; });
    }
    // A numbered key has been answered from the ranges by now, so names are searched just for keys
    // without a number. An empty key is in no set.
    return !key.name.isEmpty() && m_folded.contains(key.name);
}

BoardSet BoardSet::intersection(const BoardSet& other) const
{
    BoardSet both;
    for (const auto& mine : m_ranges) {
        for (const auto& theirs : other.m_ranges) {
            // The shared part of two ranges runs from the larger start to the smaller end. 1-12
            // and 9-16 give 9-12; 1-4 and 9-16 give 9 and 4, which is no range and is dropped.
            const qint64 first = std::max(mine.first, theirs.first);
            const qint64 last = std::min(mine.second, theirs.second);
            if (first <= last)
                both.addRange(first, last);
        }
    }
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        // Names are compared folded but copied from this set, so the result depends on which set
        // is asked: its own spelling is the one shown.
        if (other.m_folded.contains(m_folded.at(i)))
            both.addName(m_names.at(i));
    }
    return both;
}

BoardSet BoardSet::united(const BoardSet& other) const
{
    BoardSet both = *this;
    for (const auto& range : other.m_ranges)
        both.addRange(range.first, range.second);
    for (const QString& name : other.m_names)
        both.addName(name);
    return both;
}

QString BoardSet::text() const
{
    QStringList parts;
    for (const auto& range : m_ranges)
        parts.append(rangeText(range.first, range.second));
    parts.append(m_names);
    return parts.join(QStringLiteral(", "));
}

// The pointer leads into m_routes, so use it before `set`, `clear` or `clearAll` changes the list.
const BoardRoute* BoardRoutes::routeFor(const BoardKey& key) const
{
    if (key.isEmpty())
        return nullptr;
    for (const BoardRoute& route : m_routes) {
        if (route.boards.contains(key))
            return &route;
    }
    return nullptr;
}

const BoardRoute* BoardRoutes::routeFor(const QString& boardText) const
{
    return routeFor(boardKeyOf(boardText));
}

const BoardRoute* BoardRoutes::routeOf(const QString& printerUrl) const
{
    for (const BoardRoute& route : m_routes) {
        if (route.printerUrl == printerUrl)
            return &route;
    }
    return nullptr;
}

void BoardRoutes::set(const QString& printerUrl, const BoardSet& boards, std::optional<bool> fallbackToDefault)
{
    // An existing route is changed where it stands, since its place decides which printer wins a
    // board named twice. Erasing and appending would hand such boards to another printer.
    for (BoardRoute& route : m_routes) {
        if (route.printerUrl == printerUrl) {
            route.boards = boards;
            if (fallbackToDefault)
                route.fallbackToDefault = *fallbackToDefault;
            return;
        }
    }
    m_routes.push_back(BoardRoute{printerUrl, boards, fallbackToDefault.value_or(false)});
}

bool BoardRoutes::clear(const QString& printerUrl)
{
    const auto before = m_routes.size();
    m_routes.erase(std::remove_if(m_routes.begin(), m_routes.end(),
                                  [&](const BoardRoute& route) { return route.printerUrl == printerUrl; }),
                   m_routes.end());
    return m_routes.size() != before;
}

BoardSet BoardRoutes::allBoards() const
{
    BoardSet all;
    for (const BoardRoute& route : m_routes)
        all = all.united(route.boards);
    return all;
}

std::vector<std::pair<QString, BoardSet>> BoardRoutes::overlaps() const
{
    std::vector<std::pair<QString, BoardSet>> found;
    BoardSet taken;
    for (const BoardRoute& route : m_routes) {
        // Each route is compared with the union of those before it, and joins that union
        // afterwards; the other order would make it overlap itself. With 1-12 then 9-16, the
        // second reports 9-12 and `taken` becomes 1-16.
        const BoardSet shared = route.boards.intersection(taken);
        if (!shared.isEmpty())
            found.emplace_back(route.printerUrl, shared);
        taken = taken.united(route.boards);
    }
    return found;
}

QString BoardRoutes::toJson() const
{
    Json routes = Json::array();
    for (const BoardRoute& route : m_routes) {
        routes.push_back(Json{{"printer", route.printerUrl.toStdString()},
                              {"boards", route.boards.text().toStdString()},
                              {"fallback", route.fallbackToDefault}});
    }
    return compactJson(routes);
}

std::optional<BoardRoutes> BoardRoutes::fromJson(const QString& json, QString* problem)
{
    QString error;
    const std::optional<Json> parsed = parseJsonText(json, &error);
    if (!parsed || !parsed->is_array()) {
        if (problem)
            *problem = parsed ? QStringLiteral("the routes are not a list") : error;
        return std::nullopt;
    }
    BoardRoutes routes;
    QStringList skipped;
    for (const Json& item : *parsed) {
        const auto text = [&item](const char* member) {
            // An item that is not an object, or a member that is missing or no string, yields an
            // empty text. The route is then skipped below instead of an exception ending the whole
            // read.
            const auto it = item.is_object() ? item.find(member) : item.end();
            return it != item.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        const QString printer = text("printer");
        std::optional<BoardSet> boards = BoardSet::parse(text("boards"));
        // A second route for a printer already read is skipped as well: `routeOf` and `set` stop
        // at the first match and would not reach it.
        if (printer.isEmpty() || !boards || routes.routeOf(printer)) {
            skipped.append(printer.isEmpty() ? QStringLiteral("a route with no printer") : printer);
            continue;
        }
        // A missing or non-boolean fallback counts as false and does not cost the route. The type
        // is tested before `get`, which throws on a mismatch.
        const auto fallback = item.find("fallback");
        routes.m_routes.push_back(
            BoardRoute{printer, *boards, fallback != item.end() && fallback->is_boolean() && fallback->get<bool>()});
    }
    // A result and a problem can come together here, so a caller must not take a filled `problem`
    // for a failed read.
    if (problem && !skipped.isEmpty())
        *problem = QStringLiteral("routes skipped: ") + skipped.join(QStringLiteral(", "));
    return routes;
}
