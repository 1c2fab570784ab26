// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "desk/other_stations_model.h"

#include <QObject>
#include <QString>

class StationDirectory;
class VenueCode;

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
    // Whether this station seals its announcements with a venue code and
    // believes only those sealed with it.
    Q_PROPERTY(bool venueCodeSet READ venueCodeSet NOTIFY venueCodeChanged)
    // What that means, in a line.
    Q_PROPERTY(QString protectionLine READ protectionLine NOTIFY venueCodeChanged)
    // Why the code last typed was not kept; empty once one is.
    Q_PROPERTY(QString venueCodeProblem READ venueCodeProblem NOTIFY venueCodeProblemChanged)
    // The kept code while "Show code" is on, to type into the other
    // stations; empty otherwise.
    Q_PROPERTY(QString shownVenueCode READ shownVenueCode NOTIFY shownVenueCodeChanged)
public:
    StationsState(StationDirectory& directory, VenueCode& venueCode, QObject* parent = nullptr);

    QString stationId() const;
    QString stationName() const;
    // A name that cannot be kept leaves the name as it was (and says why).
    void setStationName(const QString& name);
    bool printsEveryCard() const;
    void setPrintsEveryCard(bool on);
    OtherStationsModel* others() const;
    QString summary() const;

    bool venueCodeSet() const;
    QString protectionLine() const;
    QString venueCodeProblem() const { return m_venueCodeProblem; }
    QString shownVenueCode() const;

    // "Set": true when `typed` is kept (the field may then be cleared).
    Q_INVOKABLE bool setVenueCode(const QString& typed);
    // "Remove".
    Q_INVOKABLE void removeVenueCode();
    // "Show code" / "Hide code".
    Q_INVOKABLE void showVenueCode(bool shown);

    static inline const QString ProtectedLine = QStringLiteral("Announcements are protected by the venue code.");
    static inline const QString UnprotectedLine = QStringLiteral(
        "Announcements are unprotected: anyone signed in to this account could change which station prints.");

Q_SIGNALS:
    void stationIdChanged();
    void stationNameChanged();
    void printsEveryCardChanged();
    void summaryChanged();
    void venueCodeChanged();
    void venueCodeProblemChanged();
    void shownVenueCodeChanged();

private:
    void setProblem(const QString& problem);

    StationDirectory& m_directory;
    VenueCode& m_venueCode;
    QString m_venueCodeProblem;
    bool m_showCode = false;
};
