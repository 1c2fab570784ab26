// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/stations_state.h"

#include "desk/station_directory.h"
#include "desk/venue_code.h"

#include <utility>

// Stands between the view and the two objects it edits: getters read the directory and the venue
// code afresh, setters pass the edit on, and the sources' change signals are relayed so that
// bindings read again. Of its own it keeps just the reason a typed code was refused and whether
// the code is shown. Both sources are held by reference and must outlive it.
StationsState::StationsState(StationDirectory& directory, VenueCode& venueCode, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_venueCode(venueCode)
{
    connect(&directory, &StationDirectory::stationIdChanged, this, &StationsState::stationIdChanged);
    connect(&venueCode, &VenueCode::changed, this, [this] {
        Q_EMIT venueCodeChanged();
        // While hidden, shownVenueCode() is empty before and after the change, so its signal would
        // tell nothing.
        if (!m_showCode)
            return;
        // A code set after a removal is not shown until asked for again.
        if (!m_venueCode.isSet())
            m_showCode = false;
        // Sent once the flag is settled: a reader may ask shownVenueCode() at once.
        Q_EMIT shownVenueCodeChanged();
    });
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

bool StationsState::venueCodeSet() const
{
    return m_venueCode.isSet();
}

QString StationsState::protectionLine() const
{
    return venueCodeSet() ? ProtectedLine : UnprotectedLine;
}

QString StationsState::shownVenueCode() const
{
    return m_showCode ? m_venueCode.code() : QString();
}

bool StationsState::setVenueCode(const QString& typed)
{
    const std::optional<QString> problem = m_venueCode.set(typed);
    // No problem means the code was kept; the empty text then clears the complaint about an
    // earlier try.
    setProblem(problem.value_or(QString()));
    return !problem;
}

void StationsState::removeVenueCode()
{
    setProblem(QString());
    m_venueCode.remove();
}

void StationsState::showVenueCode(bool shown)
{
    // The new value is stored before the signal goes out, and repeating the present choice signals
    // nothing.
    if (std::exchange(m_showCode, shown) != shown)
        Q_EMIT shownVenueCodeChanged();
}

void StationsState::setProblem(const QString& problem)
{
    if (std::exchange(m_venueCodeProblem, problem) != problem)
        Q_EMIT venueCodeProblemChanged();
}
