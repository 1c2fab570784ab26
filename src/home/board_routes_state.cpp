// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/board_routes_state.h"

#include "desk/card_dispatch.h"

// Presents the stored printer routes as a list model and writes edits back through CardDispatch.
// The constructor fills m_rows once and ties the dispatch signals to refresh(), which has build()
// compute a new set of rows and then either swaps them in place or resets the model. setBoards()
// and setFallback() change the stored routes with changeRoutes() and then refresh. Board text that
// cannot be parsed lives only in m_drafts, keyed by printer URL, and build() lays it over the
// stored values. The CardDispatch is held by reference, so it must outlive this object.
BoardRoutesState::BoardRoutesState(CardDispatch& printers, QObject* parent)
    : QAbstractListModel(parent)
    , m_printers(printers)
{
    connect(&m_printers, &CardDispatch::printersChanged, this, &BoardRoutesState::refresh);
    connect(&m_printers, &CardDispatch::selectedPrinterChanged, this, &BoardRoutesState::refresh);
    // problem() reads the dispatch live and has no stored copy here, so its notification has to be
    // sent along with the refresh.
    connect(&m_printers, &CardDispatch::routesChanged, this, [this] {
        Q_EMIT problemChanged();
        refresh();
    });
    connect(&m_printers, &CardDispatch::printerConditionsChanged, this, &BoardRoutesState::refresh);
    m_rows = build();
}

// No problem gives an empty string without the prefix, so the screen can test the text itself for
// emptiness.
QString BoardRoutesState::problem() const
{
    const QString problem = m_printers.routesProblem();
    return problem.isEmpty() ? QString() : QStringLiteral("Some stored routes could not be read: ") + problem;
}

// A comma or a hyphen in `taken` marks several boards: "8" gives "Board 8 also goes to ...", while
// "3-5" gives "Boards 3-5 also go to ...". A single board whose key has no number, such as
// "Stage", is shown without "Board" in front.
QString BoardRoutesState::overlapText(const QString& taken, const QString& earlierName)
{
    const bool one = !taken.contains(QLatin1Char(',')) && !taken.contains(QLatin1Char('-'));
    const BoardKey key = boardKeyOf(taken);
    const QString boards =
        one ? (key.number ? QStringLiteral("Board ") + taken : taken) : QStringLiteral("Boards ") + taken;
    return one ? QStringLiteral("%1 also goes to %2: the first route takes it").arg(boards, earlierName)
               : QStringLiteral("%1 also go to %2: the first route takes them").arg(boards, earlierName);
}

std::vector<BoardRoutesState::Row> BoardRoutesState::build() const
{
    const BoardRoutes& routes = m_printers.routes();
    const auto& selected = m_printers.selectedPrinter();
    std::vector<Row> rows;
    for (const PrinterInfo& p : m_printers.printers()) {
        Row row;
        row.name = p.name;
        row.url = p.url;
        rows.push_back(row);
    }
    // A route's printer that is not listed keeps its row: its cards are at
    // stake, and the route can only be ended where it shows.
    for (const BoardRoute& route : routes.routes()) {
        // The search covers the rows added by this loop too, so two routes to the same unlisted
        // URL share one row.
        const bool known =
            std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.url == route.printerUrl; });
        if (known)
            continue;
        Row row;
        row.name = route.printerUrl;
        row.url = route.printerUrl;
        row.listed = false;
        rows.push_back(row);
    }
    // Falls back to the URL itself. It reads `rows` by reference, so it is used only once all rows
    // have been added.
    const auto nameOf = [&rows](const QString& url) {
        for (const Row& r : rows)
            if (r.url == url)
                return r.name;
        return url;
    };
    for (Row& row : rows) {
        const BoardRoute* route = routes.routeOf(row.url);
        row.hasRoute = route != nullptr;
        if (route) {
            row.boards = route->boards.text();
            row.fallback = route->fallbackToDefault;
            // What an earlier route takes first, named by that route's printer.
            QStringList overlaps;
            for (const BoardRoute& earlier : routes.routes()) {
                // Compares addresses, not contents: routeOf() has to point into the same list that
                // this loop walks. Otherwise the loop would run on and report the route as
                // overlapping with itself and with later ones.
                if (&earlier == route)
                    break;
                const BoardSet taken = earlier.boards.intersection(route->boards);
                if (!taken.isEmpty())
                    overlaps.append(overlapText(taken.text(), nameOf(earlier.printerUrl)));
            }
            row.overlap = overlaps.join(QLatin1Char('\n'));
        }
        // A draft replaces only the boards text and adds its reason. The route flag, fallback and
        // overlap of the row still describe the stored route, which stays in force while the typed
        // text is wrong.
        if (const auto draft = m_drafts.constFind(row.url); draft != m_drafts.constEnd()) {
            row.boards = draft->first;
            row.boardsError = draft->second;
        }
        row.isDefault = selected && selected->url == row.url;
        row.busy = m_printers.waitingOn(row.url) > 0;
        // A printer no route uses and nobody chose is not watched: nothing
        // is known of it, and nothing is said.
        if (row.hasRoute || row.isDefault)
            row.problem = m_printers.problemOf(row.url);
    }
    return rows;
}

void BoardRoutesState::refresh()
{
    std::vector<Row> rows = build();
    // Only the URLs and their order decide. A changed name, problem or busy mark is an update in
    // place, while an added, removed or moved printer resets the model. The size test comes first
    // because std::equal reads as many elements from m_rows as the new list has.
    const bool sameRows = rows.size() == m_rows.size()
        && std::equal(rows.begin(), rows.end(), m_rows.begin(),
                      [](const Row& a, const Row& b) { return a.url == b.url; });
    // The same printers: rows change in place, so a field being typed in
    // keeps its focus.
    if (sameRows) {
        m_rows = std::move(rows);
        // With no rows there is no valid index to report. The signal names no roles, which tells
        // views that all of them may have changed.
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countChanged();
}

void BoardRoutesState::setBoards(int row, const QString& text)
{
    if (row < 0 || row >= count())
        return;
    // Copied, because the refresh further down replaces m_rows and the row number may then mean
    // another printer.
    const QString url = m_rows[size_t(row)].url;
    if (text.trimmed().isEmpty()) {
        // Dropped before the routes change, so that a refresh set off by that change does not lay
        // the old draft over the new state.
        m_drafts.remove(url);
        m_printers.changeRoutes([url](BoardRoutes& routes) { routes.clear(url); });
        // m_drafts belongs to this model alone and no dispatch signal reports a change to it, so
        // the rows are rebuilt here.
        refresh();
        return;
    }
    QString why;
    const std::optional<BoardSet> boards = BoardSet::parse(text, &why);
    if (!boards) {
        // Kept as typed, so it can be put right; the route in force stays.
        m_drafts.insert(url, {text, why});
        refresh();
        return;
    }
    m_drafts.remove(url);
    m_printers.changeRoutes([url, boards = *boards](BoardRoutes& routes) { routes.set(url, boards); });
    refresh();
}

void BoardRoutesState::setFallback(int row, bool fallback)
{
    if (row < 0 || row >= count())
        return;
    const QString url = m_rows[size_t(row)].url;
    // The fallback choice is part of a route, so a row without one is left unchanged. A draft for
    // the row is kept as well.
    if (!m_printers.routes().routeOf(url))
        return;
    m_printers.changeRoutes([url, fallback](BoardRoutes& routes) {
        if (const BoardRoute* route = routes.routeOf(url)) {
            // Copied first, since `route` points into the very list that set() is about to modify.
            const BoardSet boards = route->boards;
            routes.set(url, boards, fallback);
        }
    });
    refresh();
}

int BoardRoutesState::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : count();
}

QVariant BoardRoutesState::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row& r = m_rows[size_t(index.row())];
    switch (role) {
    case NameRole: return r.name;
    case UrlRole: return r.url;
    case BoardsRole: return r.boards;
    case BoardsErrorRole: return r.boardsError;
    case FallbackRole: return r.fallback;
    case HasRouteRole: return r.hasRoute;
    case IsDefaultRole: return r.isDefault;
    case BusyRole: return r.busy;
    case ProblemRole: return r.problem;
    case OverlapRole: return r.overlap;
    case ListedRole: return r.listed;
    }
    return {};
}

QHash<int, QByteArray> BoardRoutesState::roleNames() const
{
    // These are the names that the screen's delegates bind to; renaming one here breaks the
    // bindings that use it.
    return {{NameRole, "name"},           {UrlRole, "url"},
            {BoardsRole, "boards"},       {BoardsErrorRole, "boardsError"},
            {FallbackRole, "fallback"},   {HasRouteRole, "hasRoute"},
            {IsDefaultRole, "isDefault"}, {BusyRole, "busy"},
            {ProblemRole, "problem"},     {OverlapRole, "overlap"},
            {ListedRole, "listed"}};
}
