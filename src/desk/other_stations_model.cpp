// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/other_stations_model.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// Words what is known of other stations and keeps the finished lines as a list for a view. The
// free functions build a line from an announcement and its age. The model takes whole rows in
// update(), compares them with those it holds, and tells the view as little as it can.
const QString Dash = QStringLiteral(" — ");

QString ageText(qint64 ms)
{
    // A negative age reads as "0 s". Units change late and fractions are dropped: 119 s stays "119
    // s", 120 s is "2 min", 7199 s is "119 min" and 7200 s is "2 h".
    const qint64 s = std::max<qint64>(0, ms / 1000);
    if (s < 120)
        return QStringLiteral("%1 s").arg(s);
    if (s < 2 * 3600)
        return QStringLiteral("%1 min").arg(s / 60);
    return QStringLiteral("%1 h").arg(s / 3600);
}

QString printersText(const std::vector<PrinterReport>& printers)
{
    if (printers.empty())
        return QStringLiteral("no printer");
    QStringList problems;
    for (const PrinterReport& p : printers)
        if (!p.ready)
            problems << (p.name.isEmpty() ? QString() : p.name + QStringLiteral(": "))
                    + (p.problem.isEmpty() ? QStringLiteral("cannot print") : p.problem);
    return problems.isEmpty() ? QStringLiteral("ready") : problems.join(QStringLiteral("; "));
}

} // namespace

QString boardsForScreen(const BoardSet& boards)
{
    if (boards.isEmpty())
        return QStringLiteral("none");
    static const QRegularExpression range(QStringLiteral("(\\d)-(\\d)"));
    QString text = boards.text();
    // Only a hyphen between two digits becomes a dash, so "9-16, 20" gives "9–16, 20".
    text.replace(range, QStringLiteral("\\1–\\2"));
    return text;
}

QString otherStationLine(const StationAnnouncement& station, qint64 ageMs)
{
    // The age stands in for the clock: heard at 0 and asked at `ageMs`, the station is judged by
    // this run's own limit.
    return otherStationLine(station, ageMs, isStationLive(0, ageMs));
}

QString otherStationLine(const StationAnnouncement& station, qint64 ageMs, bool live)
{
    const QString boards = QStringLiteral("boards ") + boardsForScreen(station.boards);
    if (!live) {
        QString line = station.name + Dash + boards + Dash + QStringLiteral("gone, not heard for ") + ageText(ageMs);
        if (!station.boards.isEmpty())
            line += QStringLiteral("; its boards go to the catch-all");
        return line;
    }
    return station.name + Dash + boards + Dash + printersText(station.printers) + QStringLiteral(", seen ")
        + ageText(ageMs) + QStringLiteral(" ago");
}

void OtherStationsModel::update(std::vector<Row> rows)
{
    bool sameIds = rows.size() == m_rows.size();
    // Ids are compared by position, so the same stations in another order also reset the list;
    // past this point row i is the same station in both lists.
    for (std::size_t i = 0; sameIds && i < rows.size(); ++i)
        sameIds = rows[i].id == m_rows[i].id;
    if (!sameIds) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        Q_EMIT countChanged();
        return;
    }
    // Only the lines that changed: a list redrawn every second for its ages
    // would cost an idle station CPU for nothing.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].line == m_rows[i].line && rows[i].gone == m_rows[i].gone && rows[i].name == m_rows[i].name)
            continue;
        m_rows[i] = std::move(rows[i]);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
}

int OtherStationsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant OtherStationsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case LineRole: return row.line;
    case GoneRole: return row.gone;
    default: return {};
    }
}

QHash<int, QByteArray> OtherStationsModel::roleNames() const
{
    return {{IdRole, "stationId"}, {NameRole, "name"}, {LineRole, "line"}, {GoneRole, "gone"}};
}
