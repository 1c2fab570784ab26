#pragma once

#include "history/print_record.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

// The history's rows, newest first, as the view shows them: the game's
// name, a line of details (when the request arrived, the printer, where it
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
    };

    using QAbstractListModel::QAbstractListModel;

    void reset(QList<PrintRecord> records);
    int count() const { return int(m_records.size()); }
    const PrintRecord* recordWithId(qint64 id) const;

    // "14:32" for today, "12 Dec 14:32" before (local time).
    static QString arrivedText(const QDateTime& at, const QDate& today);
    // "14:32  ·  Roll A  ·  reprint"; "no printer" when none was chosen.
    static QString detailsText(const PrintRecord& record, const QDate& today);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<PrintRecord> m_records;
};
