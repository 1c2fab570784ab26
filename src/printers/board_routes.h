// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// A venue puts several printers around the hall; each serves the boards
// beside it. These are the rules that say which printer a card is for, kept
// free of the print service so the shell commands, the window and every
// station of an account read them the same way.

// What a game's board text is matched by: its first whole number ("Board 3",
// "3", "board 12" are boards 3, 3 and 12), or else the whole text, trimmed,
// ignoring case ("Stage"). A text with neither names no board.
struct BoardKey
{
    std::optional<qint64> number;
    QString name; // case-folded; empty when `number` is set

    bool isEmpty() const { return !number && name.isEmpty(); }
    bool operator==(const BoardKey& other) const { return number == other.number && name == other.name; }
};

BoardKey boardKeyOf(const QString& boardText);

// The boards one printer serves, as the organiser writes them: numbers,
// ranges and names, separated by commas ("1-8, 12, Stage"). A range written
// backwards ("16-9") is read forwards; an entry that holds a number, such as
// "Board 3", is that number, as a game's board text is.
class BoardSet
{
public:
    BoardSet() = default;

    // None, with `problem` saying which entry is at fault, when the text names
    // no board at all or an entry cannot be read ("1-", "3-x").
    static std::optional<BoardSet> parse(const QString& text, QString* problem = nullptr);

    bool contains(const BoardKey& key) const;
    bool contains(const QString& boardText) const { return contains(boardKeyOf(boardText)); }
    // The boards both sets name (numbers and names), written as `text` is.
    BoardSet intersection(const BoardSet& other) const;
    // The boards either set names.
    BoardSet united(const BoardSet& other) const;
    bool isEmpty() const { return m_ranges.empty() && m_names.isEmpty(); }

    // The set written back the way it is stored and shown: ranges and numbers
    // in ascending order, joined where they touch, then the names as first
    // written ("1-8, 12, Stage").
    QString text() const;

    bool operator==(const BoardSet& other) const { return m_ranges == other.m_ranges && m_folded == other.m_folded; }

private:
    void addRange(qint64 first, qint64 last);
    void addName(const QString& name);

    std::vector<std::pair<qint64, qint64>> m_ranges; // ascending, disjoint, not touching
    QStringList m_names; // as written
    QStringList m_folded; // the same, case-folded, for matching
};

// One printer and the boards it serves.
struct BoardRoute
{
    QString printerUrl;
    BoardSet boards;
    // When the route's printer cannot print (stopped, offline, out of
    // paper), its cards go to the default printer instead.
    bool fallbackToDefault = false;

    bool operator==(const BoardRoute& other) const
    {
        return printerUrl == other.printerUrl && boards == other.boards && fallbackToDefault == other.fallbackToDefault;
    }
};

// The routes of one station, in the order they were set. A board named by
// two routes goes to the first of them, so an overlap never prints a card
// twice; `overlaps` lets the screen say so.
class BoardRoutes
{
public:
    BoardRoutes() = default;
    explicit BoardRoutes(std::vector<BoardRoute> routes)
        : m_routes(std::move(routes))
    { }

    const std::vector<BoardRoute>& routes() const { return m_routes; }
    bool isEmpty() const { return m_routes.empty(); }

    // The route a card for `boardText` takes; none when no route names its
    // board (the card goes to the chosen printer).
    const BoardRoute* routeFor(const QString& boardText) const;
    const BoardRoute* routeFor(const BoardKey& key) const;
    const BoardRoute* routeOf(const QString& printerUrl) const;

    // Sets the boards of `printerUrl` (replacing its route, or adding one at
    // the end); keeps its fallback choice unless `fallbackToDefault` is given.
    void set(const QString& printerUrl, const BoardSet& boards, std::optional<bool> fallbackToDefault = {});
    // Removes the route of `printerUrl`; false when there was none.
    bool clear(const QString& printerUrl);
    void clearAll() { m_routes.clear(); }

    // Every board this station routes, as one set (what it tells the other
    // stations of the account).
    BoardSet allBoards() const;

    // For each route after the first, the boards an earlier route already
    // takes ("12" of "9-16" when "1-12" comes first); empty sets are left out.
    std::vector<std::pair<QString, BoardSet>> overlaps() const;

    // The stored form: a compact JSON array of objects with "printer",
    // "boards" (as `BoardSet::text`) and "fallback".
    QString toJson() const;
    // None, with `problem` saying why, when `json` is not that array; a route
    // whose boards cannot be read or that names no printer is skipped and
    // named in `problem`, the others kept.
    static std::optional<BoardRoutes> fromJson(const QString& json, QString* problem = nullptr);

    bool operator==(const BoardRoutes& other) const { return m_routes == other.m_routes; }

private:
    std::vector<BoardRoute> m_routes;
};

// The preferences key the routes are kept under, beside the chosen printer.
inline const QString BoardRoutesKey = QStringLiteral("board_routes");
