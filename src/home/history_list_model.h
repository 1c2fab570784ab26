#pragma once

#include "history/print_record.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

// The history screen's rows, newest first: the game's name, when the
// request arrived, the printer, and the state with its chip colour role.
class HistoryListModel : public QAbstractListModel {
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
        StateColourRole,
        OutcomeTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void reset(QList<PrintRecord> records);
    int count() const { return int(m_records.size()); }
    const PrintRecord* recordWithId(qint64 id) const;

    // "14:32" for today, "12 Dec 14:32" before (local time).
    static QString arrivedText(const QDateTime& at, const QDate& today);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<PrintRecord> m_records;
};
