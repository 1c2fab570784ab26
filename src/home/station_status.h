// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/tone.h"
#include "desk/card_dispatch.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class ConnectionSupervisor;
class HeldRequestsState;
class InterruptedCardsState;
class StationDirectory;

// The one line the home screen opens with, readable from across the hall:
// whether cards sent now will print, and the last card that went out. It
// follows the connection and the chosen printer; the view only paints it.
class StationStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // The state in one or two words, in capitals, and its sign: what is
    // read from the door. `text` is the detail beneath it.
    Q_PROPERTY(QString word READ word NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(Tones::Tone tone READ tone NOTIFY changed)
    // "Last card: Quarter Final 2 · Board 3 · 14:32"; empty before the first.
    Q_PROPERTY(QString lastCard READ lastCard NOTIFY lastCardChanged)
    // Cards that may not have printed wait for "Print here" or "Let be".
    Q_PROPERTY(bool offersPrintHere READ offersPrintHere NOTIFY changed)
public:
    // What the line is worked out from.
    struct Inputs
    {
        bool connected = false;
        // The connection's state ("Disconnected", "Reconnecting..."); the
        // server's own words belong to the connection card.
        QString connectionWhy;
        bool loadingPrinters = false;
        QString printerName; // empty: none chosen
        QString printerProblem; // empty: none known
        int heldRequests = 0; // waiting for a person's answer to the burst prompt
        // Cards that may not have printed: left to a station that never
        // said it took them, or interrupted by the last run's end.
        int doubtfulCards = 0;
        // A route's printer that cannot print: its boards' cards fail, go
        // to the chosen printer, or wait (`routeProblem` empty: none).
        QString routePrinter;
        QString routeBoards;
        QString routeProblem;
        bool routeFallsBack = false;
        bool routeFails = false;
        // Whether the printer in use is the one a person chose.
        CardDispatch::ChoiceStanding choice = CardDispatch::ChoiceStanding::Chosen;
        QString unlistedChoice; // the stored URL no listed printer has
        QString replacedPrinter; // the first printer listed before
    };
    struct Line
    {
        Tone tone = Tone::Red;
        QString word;
        QString symbol;
        QString text;
    };
    static Line lineFor(const Inputs& in);
    static QString lastCardText(const QString& gameName, const QString& board, const QDateTime& at);

    StationStatus(ConnectionSupervisor* connection, CardDispatch* printers, QObject* parent = nullptr);

    QString text() const { return m_line.text; }
    QString word() const { return m_line.word; }
    QString symbol() const { return m_line.symbol; }
    Tone tone() const { return m_line.tone; }
    QString lastCard() const { return m_lastCard; }

    void noteCardSent(const QString& gameName, const QString& board, const QDateTime& at);
    // Requests held behind the burst prompt print only once someone answers.
    void followHeldRequests(HeldRequestsState* held);
    // Cards that may not have printed stay said until printed or let be.
    void followDoubtfulCards(StationDirectory* directory, InterruptedCardsState* interrupted);
    bool offersPrintHere() const { return m_doubtful > 0; }
    // Prints every card that may not have printed on this station, or lets
    // them be; either way the band stops saying so.
    Q_INVOKABLE void printDoubtfulHere();
    Q_INVOKABLE void dismissDoubtful();

Q_SIGNALS:
    void changed();
    void lastCardChanged();

private:
    void update();

    QPointer<ConnectionSupervisor> m_connection;
    QPointer<CardDispatch> m_printers;
    QPointer<HeldRequestsState> m_held;
    QPointer<StationDirectory> m_directory;
    QPointer<InterruptedCardsState> m_interrupted;
    Line m_line;
    int m_doubtful = 0;
    QString m_lastCard;
};
