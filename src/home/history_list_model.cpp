#include "home/history_list_model.h"

void HistoryListModel::reset(QList<PrintRecord> records)
{
    const int before = count();
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

const PrintRecord* HistoryListModel::recordWithId(qint64 id) const
{
    for (const PrintRecord& r : m_records)
        if (r.id == id)
            return &r;
    return nullptr;
}

QString HistoryListModel::arrivedText(const QDateTime& at, const QDate& today)
{
    const QDateTime local = at.toLocalTime();
    return local.date() == today ? local.toString(QStringLiteral("HH:mm"))
                                 : local.toString(QStringLiteral("d MMM HH:mm"));
}

int HistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const PrintRecord& r = m_records.at(index.row());
    switch (role) {
    case EntryIdRole: return r.id;
    case GameNameRole: return r.gameName;
    case ArrivedRole: return arrivedText(r.arrivedAt, QDate::currentDate());
    case PrinterNameRole: return r.printerName;
    case SourceRole: return PrintRecord::sourceName(r.source);
    case StateRole: return r.stateWord();
    case StateColourRole: return r.stateColour();
    case OutcomeTextRole: return r.outcomeText;
    default: return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"},     {GameNameRole, "gameName"},   {ArrivedRole, "arrived"},
            {PrinterNameRole, "printerName"}, {SourceRole, "source"},     {StateRole, "state"},
            {StateColourRole, "stateColour"}, {OutcomeTextRole, "outcomeText"}};
}
