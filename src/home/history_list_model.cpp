// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/history_list_model.h"

#include "history/history_timeline.h"
#include "home/board_text.h"
#include "scorecard/game.h"

#include <QSet>

namespace {
// Keeps the history as rows of cards and receiving gaps, and shows the view those that pass two
// filters. m_rows holds everything, and m_shown holds the indices of the rows that pass, so a view
// row is looked up through m_shown before m_rows. reset() replaces the rows and filters them
// again, while updateInPlace() rewrites rows without moving any and counts the newcomers. Changes
// to which rows are listed happen between beginResetModel and endResetModel, with countChanged
// emitted afterwards.
const QString Separator = QStringLiteral("  \u00b7  ");
}

QString HistoryListModel::playersText(const Game& game)
{
    QStringList players;
    // Blank names are dropped before joining, so a game with one named player gives just that
    // name, without a dangling " v ".
    for (const QString& player : {game.player1, game.player2})
        if (!player.trimmed().isEmpty())
            players << player.trimmed();
    return players.join(QStringLiteral(" v "));
}

HistoryListModel::Row HistoryListModel::rowFor(PrintRecord record)
{
    Row row;
    // A game text that cannot be parsed leaves players and board empty; the row is still listed
    // and can still be found by its recorded game name.
    if (const std::optional<Game> game = Game::fromJsonText(record.game)) {
        row.players = playersText(*game);
        row.board = boardText(game->board);
    }
    // The line breaks keep the fields apart, so that a one-line search cannot match the end of one
    // field joined to the start of the next. This has to be built before the record is moved away
    // below.
    row.searchable = (record.gameName + QLatin1Char('\n') + row.players + QLatin1Char('\n') + row.board).toCaseFolded();
    row.record = std::move(record);
    return row;
}

HistoryListModel::Row HistoryListModel::rowFor(const HistoryGap& gap)
{
    Row row;
    row.gap = gap;
    return row;
}

void HistoryListModel::reset(QList<PrintRecord> records, const QList<HistoryGap>& gaps)
{
    // Taken before the rows are cleared, so that countChanged is emitted only when the number of
    // rows shown really differs.
    const int before = count();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(records.size() + gaps.size());
    for (HistoryRow& row : newestFirst(std::move(records), gaps)) {
        if (auto* record = std::get_if<PrintRecord>(&row))
            m_rows.push_back(rowFor(std::move(*record)));
        else
            m_rows.push_back(rowFor(std::get<HistoryGap>(row)));
    }
    // The old m_shown indices point into the list just replaced, so they must be rebuilt before
    // endResetModel lets the view read again.
    refilter();
    endResetModel();
    setWaiting(0);
    if (count() != before)
        Q_EMIT countChanged();
}

void HistoryListModel::updateInPlace(const QList<PrintRecord>& records)
{
    // The pointers lead into the caller's list and are used only within this call. With rows 5, 4,
    // 3 on show and a read of 7, 6, 5, 4, rows 5 and 4 are refreshed, 3 stays as it was, and 2
    // entries wait.
    QHash<qint64, const PrintRecord*> byId;
    for (const PrintRecord& r : records)
        byId.insert(r.id, &r);
    QSet<qint64> shownIds;
    for (Row& row : m_rows) {
        if (row.gap)
            continue;
        shownIds.insert(row.record.id);
        // An entry pruned meanwhile stays until the list may move.
        if (const PrintRecord* now = byId.value(row.record.id))
            row = rowFor(*now);
    }
    // The filters are not applied again here, so a row keeps its place even if its new text no
    // longer matches. An empty list is skipped because it has no first or last index to announce.
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1));
    int waiting = 0;
    // Compared with all rows held, not just those shown, so an entry hidden by a filter does not
    // count as new. A newcomer the filter would hide does count.
    for (const PrintRecord& r : records)
        waiting += !shownIds.contains(r.id);
    setWaiting(waiting);
}

void HistoryListModel::setWaiting(int waiting)
{
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    Q_EMIT waitingCountChanged();
}

void HistoryListModel::setFilter(const QString& text)
{
    // Folded in the same way as Row::searchable, so a plain contains() ignores case. Typing " Ada"
    // after "ada" gives the same folded text and causes no reset.
    const QString folded = text.trimmed().toCaseFolded();
    if (folded != m_filter)
        refilterWith([&] { m_filter = folded; });
}

void HistoryListModel::setOnlyEntries(const QSet<qint64>& ids)
{
    if (ids != m_only)
        refilterWith([&] { m_only = ids; });
}

void HistoryListModel::refilterWith(const std::function<void()>& change)
{
    const int before = count();
    beginResetModel();
    // The change runs inside the reset, after the old count was taken, so the view never reads a
    // new filter against the old m_shown.
    change();
    refilter();
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void HistoryListModel::refilter()
{
    m_shown.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        // An empty filter lets everything through, and a row must pass both. Gaps have neither an
        // id nor search text, so they disappear as soon as either filter is set.
        const bool named = m_only.isEmpty() || (!row.gap && m_only.contains(row.record.id));
        const bool found = m_filter.isEmpty() || (!row.gap && row.searchable.contains(m_filter));
        if (named && found)
            m_shown.push_back(i);
    }
}

const PrintRecord* HistoryListModel::recordWithId(qint64 id) const
{
    // Searches every row, including those a filter hides. The pointer leads into m_rows, so use it
    // before the next reset() or updateInPlace().
    for (const Row& row : m_rows)
        if (!row.gap && row.record.id == id)
            return &row.record;
    return nullptr;
}

QString HistoryListModel::arrivedText(const QDateTime& at, const QDate& today)
{
    const QDateTime local = at.toLocalTime();
    return local.date() == today ? local.toString(QStringLiteral("HH:mm"))
                                 : local.toString(QStringLiteral("d MMM HH:mm"));
}

QString HistoryListModel::detailsText(const PrintRecord& record, const QDate& today)
{
    // A route names its printer already, and says why the card went there.
    // A card that came after a time the station was not receiving says so
    // beside its time: it was printed, but not when it was asked for.
    QString text = arrivedText(record.arrivedAt, today) + (record.late ? QStringLiteral(" late") : QString()) + Separator
        + (!record.route.isEmpty()            ? record.route
               : record.printerName.isEmpty() ? QStringLiteral("no printer")
                                              : record.printerName);
    // Whispers are the everyday case; only the others say where they came from.
    if (record.source != PrintRecord::Source::Whisper)
        text += Separator + PrintRecord::sourceName(record.source);
    return text;
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row& row = m_rows.at(m_shown.at(index.row()));
    // Answered before the split below, since it is the role that tells a card from a gap and both
    // kinds of row need it.
    if (role == IsGapRole)
        return row.gap.has_value();
    if (row.gap) {
        switch (role) {
        case GapTextRole: return row.gap->text();
        case LateRole: return false;
        case EntryIdRole: return 0;
        // The delegate binds every role: each gets a value of its type.
        case StateToneRole: return QVariant::fromValue(Tone::Grey);
        default: return QString();
        }
    }
    const PrintRecord& r = row.record;
    switch (role) {
    case GapTextRole: return QString();
    case LateRole: return r.late;
    case EntryIdRole: return r.id;
    case GameNameRole: return r.gameName;
    case ArrivedRole: return arrivedText(r.arrivedAt, QDate::currentDate());
    case PrinterNameRole: return r.printerName;
    case SourceRole: return PrintRecord::sourceName(r.source);
    case StateRole: return r.stateWord();
    case StateToneRole: return QVariant::fromValue(r.stateTone());
    case OutcomeTextRole: return r.outcomeText;
    case DetailsRole: return detailsText(r, QDate::currentDate());
    case PlayersRole: return row.players;
    case BoardRole: return row.board;
    case ActionRole:
        // HistoryState::reprintQuestion tests the same two outcomes to choose between "here" and
        // "again"; keep them in step, or the button and its question will disagree.
        return r.outcome == PrintRecord::Outcome::Elsewhere || r.outcome == PrintRecord::Outcome::Unconfirmed
            ? QStringLiteral("Print here")
            : QStringLiteral("Reprint");
    default: return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"},     {GameNameRole, "gameName"},
            {ArrivedRole, "arrived"},     {PrinterNameRole, "printerName"},
            {SourceRole, "source"},       {StateRole, "state"},
            {StateToneRole, "stateTone"}, {OutcomeTextRole, "outcomeText"},
            {DetailsRole, "details"},     {PlayersRole, "players"},     {BoardRole, "board"},
            {ActionRole, "action"},       {IsGapRole, "isGap"},
            {GapTextRole, "gapText"},     {LateRole, "late"}};
}
