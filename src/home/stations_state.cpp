// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/stations_state.h"

#include "desk/station_directory.h"

StationsState::StationsState(StationDirectory& directory, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
{
    connect(&directory, &StationDirectory::stationIdChanged, this, &StationsState::stationIdChanged);
    connect(&directory, &StationDirectory::stationNameChanged, this, &StationsState::stationNameChanged);
    connect(&directory, &StationDirectory::printsEveryCardChanged, this, &StationsState::printsEveryCardChanged);
    connect(&directory, &StationDirectory::summaryChanged, this, &StationsState::summaryChanged);
}

QString StationsState::stationId() const
{
    return m_directory.stationId();
}

QString StationsState::stationName() const
{
    return m_directory.stationName();
}

void StationsState::setStationName(const QString& name)
{
    m_directory.setStationName(name);
}

bool StationsState::printsEveryCard() const
{
    return m_directory.printsEveryCard();
}

void StationsState::setPrintsEveryCard(bool on)
{
    m_directory.setPrintsEveryCard(on);
}

OtherStationsModel* StationsState::others() const
{
    return m_directory.others();
}

QString StationsState::summary() const
{
    return m_directory.summary();
}
