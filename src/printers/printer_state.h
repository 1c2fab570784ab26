#pragma once

#include "core/notice_queue.h"
#include "history/print_record.h"
#include "platform/print_service.h"
#include "printers/board_routes.h"
#include "printers/board_routes_state.h"
#include "printers/card_routing.h"
#include "printers/print_pipeline.h"
#include "printers/printer_info.h"
#include "printers/printer_list_model.h"
#include "scorecard/game.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class PreferencesStore;
class PrintHistory;

// Where a print request came from, and the game as it arrived (compact
// JSON); the history keeps both.
struct PrintOrigin
{
    PrintOrigin(PrintRecord::Source source = PrintRecord::Source::Whisper, QString received = {}, QString senderId = {},
                QString senderName = {}, quint64 heldTicket = 0)
        : source(source)
        , received(std::move(received))
        , senderId(std::move(senderId))
        , senderName(std::move(senderName))
        , heldTicket(heldTicket)
    { }

    PrintRecord::Source source = PrintRecord::Source::Whisper;
    QString received;
    // A whisper's sender: the presence user_id the server gave it, and the
    // member's name on the channel.
    QString senderId;
    QString senderName;
    // The history's ticket when the request was filed already (held for a
    // person, or for the other stations' answers); 0: file it now.
    quint64 heldTicket = 0;

    // The history entry this request starts: the game, where it came from
    // and who sent it.
    PrintRecord recordOf(const Game& game) const;
};

// The home screen's printers and printing: the list and the choice (kept by
// URL in the preferences), and the print pipeline's busy mark. Everything runs
// on the event loop; once disposed, late answers change nothing and raise no
// notice.
class PrinterState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoadingPrinters READ isLoadingPrinters NOTIFY isLoadingPrintersChanged)
    // The listed printers, each marked when it is shown as selected.
    Q_PROPERTY(PrinterListModel* printerList READ printerList CONSTANT)
    Q_PROPERTY(bool hasSelectedPrinter READ hasSelectedPrinter NOTIFY selectedPrinterChanged)
    Q_PROPERTY(QString selectedPrinterName READ selectedPrinterName NOTIFY selectedPrinterChanged)
    // Index of the chosen entry in `printers`, -1 when the choice is not listed.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedPrinterChanged)
    Q_PROPERTY(bool isPrinting READ isPrinting NOTIFY isPrintingChanged)
    // Why the chosen printer cannot print now (paused, out of paper ...), as
    // last seen while printing to it; empty while it can. It lasts until the
    // printer is seen to be fine again, unlike a notice.
    Q_PROPERTY(QString printerProblem READ printerProblem NOTIFY printerProblemChanged)
    // The chosen printer was looked at and can print. The chosen printer is
    // watched while the screen lives, not only while a card waits on it.
    Q_PROPERTY(bool printerReady READ printerReady NOTIFY printerProblemChanged)
    // The "Printers and boards" screen: which boards each printer serves.
    Q_PROPERTY(BoardRoutesState* boardRoutes READ boardRoutes CONSTANT)
    // The route printers that cannot print now, one line each ("Printer at
    // the bar (boards 9-16): paused"); empty while all can.
    Q_PROPERTY(QString routeProblems READ routeProblems NOTIFY printerConditionsChanged)
public:
    // `history` may be null: nothing is recorded.
    PrinterState(PrintService& service, PreferencesStore& preferences, NoticeQueue& notices, QObject* parent = nullptr,
                 PrintHistory* history = nullptr);
    ~PrinterState() override;

    bool isLoadingPrinters() const { return m_listingsUnderway > 0; }
    const std::vector<PrinterInfo>& printers() const { return m_printers; }
    const std::optional<PrinterInfo>& selectedPrinter() const { return m_selected; }
    int selectedIndex() const { return m_selectedIndex; }
    bool isPrinting() const { return m_printing; }
    QString printerProblem() const;
    bool printerReady() const;
    const Game& sampleGame() const { return m_sampleGame; }

    PrinterListModel* printerList() { return &m_printerList; }
    bool hasSelectedPrinter() const { return m_selected.has_value(); }
    QString selectedPrinterName() const { return m_selected ? m_selected->name : QString(); }

    // The routes in force, read from the preferences (and read again when
    // another process changes them); why the stored routes could not all be
    // read, empty when they could.
    const BoardRoutes& routes() const { return m_routes; }
    QString routesProblem() const { return m_routesProblem; }
    // Stores `routes` and puts them in force at once.
    void setRoutes(const BoardRoutes& routes);
    BoardRoutesState* boardRoutes() { return m_boardRoutes; }
    // What is known of one printer: why it cannot print (empty while it
    // can, or while it was never looked at), and its jobs still waiting for
    // the print service's answer.
    QString problemOf(const QString& printerUrl) const;
    int waitingOn(const QString& printerUrl) const { return m_waiting.value(printerUrl); }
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
    Q_INVOKABLE void loadPrinters();

    // With printers listed, asks the view to open the dialog
    // (`printerSelectionDialogRequested`); the view answers with
    // `closePrinterDialog`.
    Q_INVOKABLE void openPrinterDialog();
    // The dialog closed with the entry at `index`, or with none (-1: cancelled
    // or dismissed). `printerSelectionDialogFinished` once any choice is stored.
    Q_INVOKABLE void closePrinterDialog(int index);
    // The drop-down's choice; -1 (no entry) changes nothing.
    Q_INVOKABLE void choosePrinter(int index);

    void saveSelectedPrinter(const PrinterInfo& printer);

    // A printer's line holds at most this many jobs waiting for the print
    // service's answer; a request beyond it is refused (red notice, filed
    // as refused), so no burst can stack up jobs without end.
    static constexpr int MaxWaitingPerPrinter = 200;

    // Prints `game` on the chosen printer, recording the request in the
    // history; `printFinished` when the job ends.
    void printGame(const Game& game, const PrintOrigin& origin = {});
    // Jobs handed to the service that it has not answered yet, all printers.
    int waitingJobs() const { return m_waitingTotal; }
    // The history requests are filed in; may be null.
    PrintHistory* history() const { return m_history; }
    Q_INVOKABLE void printSample();

    // The screen is gone: nothing changes any more.
    void dispose();
    bool isLive() const { return m_live; }

    // The choice rule on a fresh list: the first printer with exactly the
    // stored URL, else the first printer; -1 for an empty list.
    // The red notice when the choice could not be written to the preferences.
    static QString choiceNotSavedText(const QString& reason);
    static int choiceOnLoad(const std::vector<PrinterInfo>& printers, const std::optional<QString>& storedUrl);

Q_SIGNALS:
    void isLoadingPrintersChanged();
    void printersChanged();
    void selectedPrinterChanged();
    void isPrintingChanged();
    void printerProblemChanged();
    void printersLoaded();
    void printerSelectionDialogRequested();
    void printerSelectionDialogFinished();
    void printFinished();
    void routesChanged();
    // A printer's problem or its waiting jobs changed (any printer).
    void printerConditionsChanged();
    // The print service took a card for the chosen printer (it may still
    // wait there).
    void cardSent(const Game& game, const QDateTime& at);

private:
    void list(const std::optional<QString>& storedUrl, quint64 generation);
    void endListing(const std::optional<QString>& failure);
    void applyListing(std::vector<PrinterInfo> printers, const std::optional<QString>& storedUrl);
    void select(int index);
    void setPrinting(bool printing);
    void watchPrinters();
    void loadRoutes();
    std::vector<RouteTrouble> routeTroubles() const;
    // The printer a request goes to, or none when it is refused (recorded
    // and said here).
    std::optional<PrinterInfo> acceptedPrinter(const Game& game, const PrintOrigin& origin, PrintRecord& record);
    void sendCard(const Game& game, const PrinterInfo& printer, const PrintOrigin& origin, PrintRecord record);
    void refuseRequest(PrintRecord record, const PrintOrigin& origin, const QString& text,
                       PrintRecord::Outcome outcome);

    PrintService& m_service;
    PreferencesStore& m_preferences;
    NoticeQueue& m_notices;
    PrintHistory* m_history = nullptr;
    PrintPipeline m_pipeline;
    const Game m_sampleGame;

    std::vector<PrinterInfo> m_printers;
    PrinterListModel m_printerList;
    std::optional<PrinterInfo> m_selected;
    int m_selectedIndex = -1;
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
    BoardRoutesState* m_boardRoutes = nullptr;
    QHash<QString, int> m_waiting; // unanswered jobs by printer URL
    int m_waitingTotal = 0;
    bool m_live = true;
};
