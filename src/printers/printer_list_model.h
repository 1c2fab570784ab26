// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "printers/printer_info.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

// The listed printers as the drop-down and the dialog show them: one row per
// printer in the order listed, with its `name`, its `url` and whether it is
// shown as selected. An entry is shown as selected when its name equals the
// chosen printer's name, so two printers of one name are both marked.
class PrinterListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, UrlRole, IsSelectedRole };

    using QAbstractListModel::QAbstractListModel;

    // A new listing, and the name of the choice that stands after it.
    void reset(const std::vector<PrinterInfo>& printers, const std::optional<QString>& selectedName);
    // Another choice: only the "is selected" marks change.
    void setSelectedName(const std::optional<QString>& selectedName);

    int count() const { return int(m_rows.size()); }
    bool isSelected(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        QString name;
        QString url;
    };
    std::vector<Row> m_rows;
    std::optional<QString> m_selectedName;
};
