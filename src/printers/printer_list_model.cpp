// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "printers/printer_list_model.h"

void PrinterListModel::reset(const std::vector<PrinterInfo>& printers, const std::optional<QString>& selectedName)
{
    // The old size is taken before the rows are cleared, so countChanged fires only on a real
    // difference: three printers replaced by three others reset the model without it.
    const int before = count();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(printers.size());
    for (const PrinterInfo& printer : printers)
        m_rows.push_back({printer.name, printer.url});
    m_selectedName = selectedName;
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void PrinterListModel::setSelectedName(const std::optional<QString>& selectedName)
{
    if (selectedName == m_selectedName)
        return;
    m_selectedName = selectedName;
    // An empty list has no last row: index(count() - 1) would ask for row -1, so no range is
    // announced.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(count() - 1), {IsSelectedRole});
}

bool PrinterListModel::isSelected(int row) const
{
    // The choice and both bounds are tested before the row is read, so a negative or too large row
    // answers false.
    return m_selectedName && row >= 0 && row < count() && m_rows[size_t(row)].name == *m_selectedName;
}

int PrinterListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant PrinterListModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index outside the current rows, which the unchecked m_rows access below relies
    // on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return row.name;
    case UrlRole: return row.url;
    case IsSelectedRole: return isSelected(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> PrinterListModel::roleNames() const
{
    return {{NameRole, "name"}, {UrlRole, "url"}, {IsSelectedRole, "isSelected"}};
}
