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

QString HistoryListModel::detailsText(const PrintRecord& record, const QDate& today)
{
    static const QString separator = QStringLiteral("  \u00b7  ");
    QString text = arrivedText(record.arrivedAt, today) + separator
        + (record.printerName.isEmpty() ? QStringLiteral("no printer") : record.printerName);
    // Whispers are the everyday case; only the others say where they came from.
    if (record.source != PrintRecord::Source::Whisper)
        text += separator + PrintRecord::sourceName(record.source);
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
    const PrintRecord& r = m_records.at(index.row());
    switch (role) {
    case EntryIdRole: return r.id;
    case GameNameRole: return r.gameName;
    case ArrivedRole: return arrivedText(r.arrivedAt, QDate::currentDate());
    case PrinterNameRole: return r.printerName;
    case SourceRole: return PrintRecord::sourceName(r.source);
    case StateRole: return r.stateWord();
    case StateToneRole: return QVariant::fromValue(r.stateTone());
    case OutcomeTextRole: return r.outcomeText;
    case DetailsRole: return detailsText(r, QDate::currentDate());
    default: return {};
    }
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"},         {GameNameRole, "gameName"},       {ArrivedRole, "arrived"},
            {PrinterNameRole, "printerName"}, {SourceRole, "source"},           {StateRole, "state"},
            {StateToneRole, "stateTone"},     {OutcomeTextRole, "outcomeText"}, {DetailsRole, "details"}};
}
