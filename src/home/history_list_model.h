// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "history/print_record.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

// The history's rows, newest first, as the view shows them: the game's
// name, who played on which board, a line of details (when the request arrived, the printer, where it
// came from unless a whisper), and the state's word with its chip's tone.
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
        // "Print here" for a card another station prints, else "Reprint".
        ActionRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void reset(QList<PrintRecord> records);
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

    // "Ada Lovelace v Grace Hopper  ·  Board 4", from the game as received;
    // empty when it names neither.
    static QString playersText(const PrintRecord& record);

    // "14:32" for today, "12 Dec 14:32" before (local time).
    static QString arrivedText(const QDateTime& at, const QDate& today);
    // "14:32  ·  Roll A  ·  reprint"; "no printer" when none was chosen.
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
        QString searchable; // game, players and board, folded for search
    };
    static Row rowFor(PrintRecord record);
    void refilter();
    void setWaiting(int waiting);

    QList<Row> m_rows; // every entry, newest first
    QList<int> m_shown; // indices into m_rows that pass the filter
    QString m_filter;
    int m_waiting = 0;
};
