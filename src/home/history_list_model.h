// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/history_gap.h"
#include "history/print_record.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QSet>

struct Game;

#include <functional>
#include <optional>

// The history's rows, newest first, as the view shows them: the game's
// name, who played, on which board, a line of details (when the request arrived, the printer, where it
// came from unless a whisper), and the state's word with its chip's tone.
// The times the station was not receiving sit among the cards as rows of
// their own ("Not receiving 14:02:10–14:04:40: computer asleep"), by when
// they began; a search shows cards only.
class HistoryListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        GameNameRole,
        ArrivedRole,
        PrinterNameRole,
        SourceRole,
        StateRole,
        StateToneRole,
        OutcomeTextRole,
        DetailsRole,
        PlayersRole,
        BoardRole,
        // "Print here" for a card another station prints, else "Reprint".
        ActionRole,
        // A row that is a gap in receiving, not a card; its words.
        IsGapRole,
        GapTextRole,
        // The card came after a time the station was not receiving.
        LateRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void reset(QList<PrintRecord> records, const QList<HistoryGap>& gaps = {});
    // While the pointer is over the list, rows must not move under it: the
    // rows shown change their state in place, and the entries that are new
    // wait (`waitingCount`) until `reset` with them.
    void updateInPlace(const QList<PrintRecord>& records);
    int waitingCount() const { return m_waiting; }
    int count() const { return int(m_shown.size()); }
    const PrintRecord* recordWithId(qint64 id) const;

    // Shows only the entries whose game, players or board hold `text`
    // (ignoring case); empty: all.
    void setFilter(const QString& text);
    QString filter() const { return m_filter; }
    // Shows only the entries with these ids (a prompt's games), together
    // with the text filter; empty: no such limit.
    void setOnlyEntries(const QSet<qint64>& ids);

    // "Ada Lovelace v Grace Hopper", from the game as received; empty when
    // it names neither. The board is a line of its own ("Board 4"), so that
    // long names never cut it off.
    static QString playersText(const Game& game);

    // "14:32" for today, "12 Dec 14:32" before (local time).
    static QString arrivedText(const QDateTime& at, const QDate& today);
    // "14:32  ·  Roll A  ·  reprint"; "no printer" when none was chosen;
    // "14:32 late  ·  Roll A" for a late card.
    static QString detailsText(const PrintRecord& record, const QDate& today);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
    void waitingCountChanged();

private:
    struct Row
    {
        PrintRecord record;
        QString players; // playersText
        QString board; // boardText
        QString searchable; // game, players and board, folded for search
        std::optional<HistoryGap> gap; // set: the row is this gap, not a card
    };
    static Row rowFor(PrintRecord record);
    static Row rowFor(const HistoryGap& gap);
    void refilter();
    // Applies `change` to the filters and lists the rows anew.
    void refilterWith(const std::function<void()>& change);
    void setWaiting(int waiting);

    QList<Row> m_rows; // every entry, newest first
    QList<int> m_shown; // indices into m_rows that pass the filter
    QString m_filter;
    QSet<qint64> m_only;
    int m_waiting = 0;
};
