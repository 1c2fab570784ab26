// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "desk/other_stations_model.h"

#include <QObject>
#include <QString>

class StationDirectory;

// The home screen's stations card: this station's name and switch, the
// other stations heard and what this one does, in a line. The session's
// `StationDirectory` holds all of it and decides who prints; this shows it
// and forwards the edits.
class StationsState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString stationId READ stationId NOTIFY stationIdChanged)
    Q_PROPERTY(QString stationName READ stationName WRITE setStationName NOTIFY stationNameChanged)
    // "Print every card here": this station prints whatever the others do.
    Q_PROPERTY(bool printsEveryCard READ printsEveryCard WRITE setPrintsEveryCard NOTIFY printsEveryCardChanged)
    Q_PROPERTY(OtherStationsModel* others READ others CONSTANT)
    // "This station prints boards 1–8; boards no live station prints come
    // here too": what this station does, in a line.
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
public:
    explicit StationsState(StationDirectory& directory, QObject* parent = nullptr);

    QString stationId() const;
    QString stationName() const;
    // A name that cannot be kept leaves the name as it was (and says why).
    void setStationName(const QString& name);
    bool printsEveryCard() const;
    void setPrintsEveryCard(bool on);
    OtherStationsModel* others() const;
    QString summary() const;

Q_SIGNALS:
    void stationIdChanged();
    void stationNameChanged();
    void printsEveryCardChanged();
    void summaryChanged();

private:
    StationDirectory& m_directory;
};
