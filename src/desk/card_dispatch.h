// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/notice_queue.h"
#include "desk/card_ledger.h"
#include "desk/card_request.h"
#include "platform/print_service.h"
#include "printers/board_routes.h"
#include "printers/card_routing.h"
#include "printers/print_pipeline.h"
#include "printers/printer_info.h"
#include "scorecard/game.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

#include <optional>
#include <vector>

class PreferencesStore;

// The last stage of a card's path: the printers the print service lists and
// the one chosen (kept by URL in the preferences), the board routes, what is
// known of each printer used (its problem, its jobs still waiting for the
// service's answer), and sending a card to the printer its board goes to,
// or refusing it and saying why. Everything runs on the event loop.
class CardDispatch : public QObject
{
    Q_OBJECT
public:
    CardDispatch(PrintService& service, PreferencesStore& preferences, NoticeQueue& notices, const CardLedger& ledger,
                 QObject* parent = nullptr);
    ~CardDispatch() override;

    bool isLoadingPrinters() const { return m_listingsUnderway > 0; }
    const std::vector<PrinterInfo>& printers() const { return m_printers; }
    const std::optional<PrinterInfo>& selectedPrinter() const { return m_selected; }
    // Index of the chosen entry in `printers`, -1 when the choice is not listed.
    int selectedIndex() const { return m_selectedIndex; }
    bool hasSelectedPrinter() const { return m_selected.has_value(); }
    QString selectedPrinterName() const { return m_selected ? m_selected->name : QString(); }
    bool isPrinting() const { return m_printing; }
    // Whether the printer in use is the one a person chose. The rule on a
    // fresh list stands (the stored URL's printer, else the first listed),
    // but a printer taken by that rule is said: cards would otherwise come
    // out across the hall while the screen looks as it did.
    enum class ChoiceStanding {
        Chosen, // the stored URL's printer, or none listed yet
        FirstListed, // nothing stored: the first printer listed is used
        FirstListedChanged, // nothing stored, and a new list put another printer first
        ChosenNotListed, // the stored URL matches no listed printer: the first is used
    };
    ChoiceStanding choiceStanding() const { return m_standing; }
    // The stored URL while it matches no listed printer; the printer used
    // before a new list put another first. Empty otherwise.
    QString unlistedChoice() const { return m_standing == ChoiceStanding::ChosenNotListed ? m_storedUrl : QString(); }
    QString replacedPrinterName() const { return m_replacedName; }
    // Why the chosen printer cannot print now (paused, out of paper ...), as
    // last seen; empty while it can. It lasts until the printer is seen to be
    // fine again, unlike a notice.
    QString printerProblem() const;
    // The chosen printer was looked at and can print. The chosen printer is
    // watched for as long as the session lasts, not only while a card waits.
    bool printerReady() const;
    const Game& sampleGame() const { return m_sampleGame; }

    // The routes in force, read from the preferences (and read again when
    // another process changes them); why the stored routes could not all be
    // read, empty when they could.
    const BoardRoutes& routes() const { return m_routes; }
    QString routesProblem() const { return m_routesProblem; }
    // Stores `routes` and puts them in force at once.
    void setRoutes(const BoardRoutes& routes);
    // Makes one change to the routes as the preferences file holds them when
    // it is written, so a route another process set meanwhile is kept; in
    // force at once. `edit` depends on nothing but its argument (it runs on
    // memory and again on the file's routes).
    void changeRoutes(std::function<void(BoardRoutes&)> edit);
    // What is known of one printer: why it cannot print (empty while it
    // can, or while it was never looked at), and its jobs still waiting for
    // the print service's answer.
    QString problemOf(const QString& printerUrl) const;
    int waitingOn(const QString& printerUrl) const { return m_waiting.value(printerUrl); }
    // The route printers that cannot print now, one line each ("Printer at
    // the bar (boards 9-16): paused"); empty while all can.
    QString routeProblems() const;
    // The first route whose printer cannot print now, for the status band.
    struct RouteTrouble
    {
        QString printerName;
        QString boards;
        QString problem;
        bool fallsBack = false; // its cards go to the chosen printer meanwhile
        bool fails = false; // its cards fail: the printer cannot be reached at all
    };
    std::optional<RouteTrouble> routeTrouble() const;
    // Where a card for `game` goes now, and why.
    CardDestination destinationOf(const Game& game) const;

    // Lists the printers again and chooses one; `printersLoaded` when done.
    void loadPrinters();
    // Chooses the listed printer at `index` and keeps the choice; -1 (no
    // entry) changes nothing.
    void choosePrinter(int index);

    // A printer's line holds at most this many jobs waiting for the print
    // service's answer; a request beyond it is refused (red notice, filed
    // as refused), so no burst can stack up jobs without end.
    static constexpr int MaxWaitingPerPrinter = 200;

    // Sends the card to the printer its board goes to (the sample: to the
    // chosen printer), or refuses it; the ledger hears either way.
    void print(const CardRequest& request);
    void printSample();
    // Jobs handed to the service that it has not answered yet, all printers.
    int waitingJobs() const { return m_waitingTotal; }

    // The session ended: printers are no longer watched, and late answers
    // are recorded but change nothing on screen and raise no notice.
    void end();

    // The choice rule on a fresh list: the first printer with exactly the
    // stored URL, else the first printer; -1 for an empty list.
    static int choiceOnLoad(const std::vector<PrinterInfo>& printers, const std::optional<QString>& storedUrl);
    // The red notice when the choice could not be written to the preferences.
    static QString choiceNotSavedText(const QString& reason);

Q_SIGNALS:
    void isLoadingPrintersChanged();
    void printersChanged();
    void selectedPrinterChanged();
    void isPrintingChanged();
    void printerProblemChanged();
    void printersLoaded();
    void printFinished();
    void routesChanged();
    // A printer's problem or its waiting jobs changed (any printer).
    void printerConditionsChanged();
    // The print service took a card for the chosen printer (it may still
    // wait there).
    void cardSent(const Game& game, const QDateTime& at);
    // A card is on its way to a printer here (before the service answers).
    void cardTaken(const CardRequest& request);

private:
    void list(const std::optional<QString>& storedUrl, quint64 generation);
    void endListing(const std::optional<QString>& failure);
    void applyListing(std::vector<PrinterInfo> printers, const std::optional<QString>& storedUrl);
    void select(int index);
    void setPrinting(bool printing);
    void watchPrinters();
    void loadRoutes();
    std::vector<RouteTrouble> routeTroubles() const;
    // The printer a card goes to and the route that sent it there, or none
    // when the card is refused (recorded and said here).
    struct Accepted
    {
        PrinterInfo printer;
        QString route;
    };
    std::optional<Accepted> acceptedPrinter(const CardRequest& request);
    void send(const CardRequest& request, const Accepted& accepted);

    PrintService& m_service;
    PreferencesStore& m_preferences;
    NoticeQueue& m_notices;
    const CardLedger& m_ledger;
    PrintPipeline m_pipeline;
    const Game m_sampleGame;

    std::vector<PrinterInfo> m_printers;
    std::optional<PrinterInfo> m_selected;
    int m_selectedIndex = -1;
    ChoiceStanding m_standing = ChoiceStanding::Chosen;
    QString m_storedUrl;
    QString m_replacedName;
    int m_listingsUnderway = 0;
    quint64 m_listingGeneration = 0;
    bool m_printing = false;
    QHash<QString, QString> m_problems; // by printer URL, only printers with one
    QSet<QString> m_lookedAt; // printers whose state is known
    // The chosen printer and every route's printer are watched, each while
    // its object lives.
    QHash<QString, QObject*> m_watches;
    BoardRoutes m_routes;
    QString m_routesProblem;
    QHash<QString, int> m_waiting; // unanswered jobs by printer URL
    int m_waitingTotal = 0;
    bool m_ended = false;
};
