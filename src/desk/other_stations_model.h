// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "desk/station_roster.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

// "Bar laptop — boards 9–16 — ready, seen 12 s ago"; a station gone past
// StationGoneAfterMs says so and that the catch-all takes its boards. Shared
// by the window and `print-station routes`.
QString otherStationLine(const StationAnnouncement& station, qint64 ageMs);
// As judged by a station whose silence limit may not be this run's.
QString otherStationLine(const StationAnnouncement& station, qint64 ageMs, bool live);
// "9–16, 20" as the screen writes boards ("none" when empty).
QString boardsForScreen(const BoardSet& boards);

// The other stations heard, as the home screen lists them.
class OtherStationsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LineRole, GoneRole };
    using QAbstractListModel::QAbstractListModel;

    struct Row
    {
        QString id;
        QString name;
        QString line;
        bool gone = false;
    };
    void update(std::vector<Row> rows);
    int count() const { return int(m_rows.size()); }
    const std::vector<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    std::vector<Row> m_rows;
};
