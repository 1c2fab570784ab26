// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/station_status.h"

#include "desk/card_dispatch.h"
#include "desk/connection_supervisor.h"
#include "desk/station_directory.h"
#include "home/board_text.h"
#include "home/held_requests_state.h"
#include "home/interrupted_cards_state.h"

namespace {
// Stands between what is wrong and why. headlineFor() recognises a line by how it starts, so a
// changed opening in lineFor() needs the same change in its table.
const QString Dash = QStringLiteral(" \u2014 ");
// Compared whole with the dispatch's problem text. If the two wordings drift apart, a paused
// printer falls through to the general "Printer not printing" line.
const QString PausedProblem = QStringLiteral("the printer is paused");
const QString NotReceiving = QStringLiteral("NOT RECEIVING");
const QString NotPrinting = QStringLiteral("NOT PRINTING");
const QString CannotPrint = QStringLiteral("CANNOT PRINT");
const QString CheckPrinter = QStringLiteral("CHECK PRINTER");
// Signs the band's face has (DejaVu Sans, the station's fallback), one
// shape per kind of state: the colour alone tells nothing to a colour-blind
// eye.
const QString Tick = QStringLiteral("\u2714");
// The cross goes with the red lines, the pause sign with cards that are held or wait, and the
// question mark with something staff should check.
const QString Cross = QStringLiteral("\u2716");
const QString Warning = QStringLiteral("\u26a0");
const QString Pause = QStringLiteral("\u2016");
const QString Question = QStringLiteral("?");
} // namespace

// The first test that matches wins, so the order is the priority: red states, then orange, then
// green when nothing else applies. With a paused printer and 2 held requests, the line reads
// "Cards held" with "2 print requests wait for your answer", and the pause shows once those are
// answered. The result depends on the inputs alone.
StationStatus::Line StationStatus::lineFor(const Inputs& in)
{
    // Nothing can arrive: whatever the printer does, no card will come out.
    if (!in.connected)
        return {Tone::Red, NotReceiving, Cross, QStringLiteral("Not receiving print requests") + Dash + in.connectionWhy};
    // No printer name stops everything, as a lost connection does. Whether a listing is being
    // loaded changes the reason given, not the state.
    if (in.printerName.isEmpty())
        return {Tone::Red, NotReceiving, Cross,
                QStringLiteral("Not receiving print requests") + Dash
                    + (in.loadingPrinters ? QStringLiteral("looking for printers")
                                          : QStringLiteral("no printer is chosen"))};
    // No scheduler, or no such queue: a card sent now fails, it does not wait.
    if (in.printerProblem.startsWith(QStringLiteral("the print service ")))
        return {Tone::Red, CannotPrint, Cross, QStringLiteral("Not printing") + Dash + in.printerProblem};
    // Some boards' cards fail outright: red, whatever else waits.
    if (!in.routeProblem.isEmpty() && in.routeFails)
        return {Tone::Red, CannotPrint, Cross,
                QStringLiteral("Not printing boards ") + in.routeBoards + Dash + in.routePrinter + QStringLiteral(": ")
                    + in.routeProblem};
    // Nothing wrong with the machines, but no card comes out until a person
    // answers: "Ready" would be a lie in green.
    if (in.heldRequests > 0)
        return {Tone::Orange, QStringLiteral("CARDS HELD"), Pause,
                QStringLiteral("Cards held") + Dash
                    + (in.heldRequests == 1
                           ? QStringLiteral("1 print request waits for your answer")
                           : QStringLiteral("%1 print requests wait for your answer").arg(in.heldRequests))};
    // The count must come first in the text: headlineFor() finds this line by a pattern that
    // starts with digits, such as "3 cards may not have printed".
    if (in.doubtfulCards > 0)
        return {Tone::Orange, QStringLiteral("CHECK CARDS"), Question,
                (in.doubtfulCards == 1 ? QStringLiteral("1 card may not have printed")
                                       : QStringLiteral("%1 cards may not have printed").arg(in.doubtfulCards))
                    + Dash + QStringLiteral("Print here")};
    // Cards come out, but maybe not where staff expect them.
    if (in.choice == CardDispatch::ChoiceStanding::ChosenNotListed)
        return {Tone::Orange, CheckPrinter, Question,
                QStringLiteral("Printing to %1").arg(in.printerName) + Dash
                    + QStringLiteral("the chosen printer (%1) is not listed").arg(in.unlistedChoice)};
    // Both names go in with one arg() call, so a "%2" inside the first name is not taken for a
    // placeholder.
    if (in.choice == CardDispatch::ChoiceStanding::FirstListedChanged)
        return {Tone::Orange, CheckPrinter, Question,
                QStringLiteral("Printing to %1, no longer to %2").arg(in.printerName, in.replacedPrinter) + Dash
                    + QStringLiteral("choose a printer to keep one")};
    // CUPS still takes the jobs of a printer that cannot print: they wait.
    if (in.printerProblem == PausedProblem)
        return {Tone::Orange, NotPrinting, Pause,
                QStringLiteral("Printer paused") + Dash + QStringLiteral("cards wait in the queue")};
    // What is left here is neither a print service failure nor a pause, for example a printer out
    // of paper.
    if (!in.printerProblem.isEmpty())
        return {Tone::Orange, NotPrinting, Warning,
                QStringLiteral("Printer not printing: ") + in.printerProblem + Dash
                    + QStringLiteral("cards wait in the queue")};
    // The chosen printer is fine, but some boards' printer is not: those
    // cards do not come out where they are expected.
    if (!in.routeProblem.isEmpty()) {
        // Routes that fail outright have already returned red above, so these cards either print
        // on the chosen printer or wait.
        const QString why = Dash + in.routePrinter + QStringLiteral(": ") + in.routeProblem;
        if (in.routeFallsBack)
            return {Tone::Orange, QStringLiteral("BOARDS MOVED"), Warning,
                    QStringLiteral("Boards ") + in.routeBoards + QStringLiteral(" print on ") + in.printerName + why};
        return {Tone::Orange, QStringLiteral("BOARDS WAIT"), Pause,
                QStringLiteral("Boards ") + in.routeBoards + QStringLiteral(" wait in the queue") + why};
    }
    // A printer picked as the first listed at the start counts as ready too: that standing has no
    // test above.
    return {Tone::Green, QStringLiteral("READY"), Tick,
            QStringLiteral("Ready") + Dash + QStringLiteral("printing to ") + in.printerName};
}

// A board that is empty or only spaces is left out with its separator, giving "Last card: Hawks ·
// 14:05". The time is turned into local time here, so callers may pass UTC.
QString StationStatus::lastCardText(const QString& gameName, const QString& board, const QDateTime& at)
{
    static const QString separator = QStringLiteral(" \u00b7 ");
    QString text = QStringLiteral("Last card: ") + gameName;
    if (!board.trimmed().isEmpty())
        text += separator + boardText(board);
    return text + separator + at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

// Held requests and doubtful cards are connected later through the follow methods and count as 0
// until then. The closing update() gives the band a line before any signal arrives.
StationStatus::StationStatus(ConnectionSupervisor* connection, CardDispatch* printers, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_printers(printers)
{
    connect(connection, &ConnectionSupervisor::statusChanged, this, &StationStatus::update);
    connect(printers, &CardDispatch::selectedPrinterChanged, this, &StationStatus::update);
    connect(printers, &CardDispatch::printerProblemChanged, this, &StationStatus::update);
    connect(printers, &CardDispatch::isLoadingPrintersChanged, this, &StationStatus::update);
    connect(printers, &CardDispatch::printerConditionsChanged, this, &StationStatus::update);
    update();
}

// The last card has its own signal and takes no part in update(), so a sent card does not disturb
// the band.
void StationStatus::noteCardSent(const QString& gameName, const QString& board, const QDateTime& at)
{
    m_lastCard = lastCardText(gameName, board, at);
    Q_EMIT lastCardChanged();
}

// Requests may already be held when this is called, so the line is worked out at once rather than
// at the next change.
void StationStatus::followHeldRequests(HeldRequestsState* held)
{
    m_held = held;
    connect(held, &HeldRequestsState::heldChanged, this, &StationStatus::update);
    update();
}

// Either source may be null, and then adds nothing to the count.
void StationStatus::followDoubtfulCards(StationDirectory* directory, InterruptedCardsState* interrupted)
{
    m_directory = directory;
    m_interrupted = interrupted;
    if (directory)
        connect(directory, &StationDirectory::doubtfulChanged, this, &StationStatus::update);
    if (interrupted)
        connect(interrupted, &InterruptedCardsState::offerChanged, this, &StationStatus::update);
    update();
}

// The band shows one total for two sources, so its button must act on both. The line is not
// touched here; it follows when the sources signal their change.
void StationStatus::printDoubtfulHere()
{
    if (m_directory)
        m_directory->printDoubtfulHere();
    if (m_interrupted && m_interrupted->count() > 0)
        m_interrupted->printThem();
}

// Covers the same two sources as printDoubtfulHere(), so one click answers for the whole total
// shown.
void StationStatus::dismissDoubtful()
{
    if (m_directory)
        m_directory->dismissDoubtful();
    if (m_interrupted && m_interrupted->count() > 0)
        m_interrupted->dismiss();
}

// Any source's signal ends up here, and the inputs are read afresh each time, so the order in
// which signals arrive does not matter. A signal that leaves the line and the offer as they were
// sends nothing on.
void StationStatus::update()
{
    // With either source missing the last line stays as it is.
    if (!m_connection || !m_printers)
        return;
    Inputs in;
    in.connected = m_connection->isConnected();
    // A failure's status carries the server's words, which read there as an
    // instruction to the staff ("Please reconnect shortly."): the band only
    // points at the card that shows them.
    const QString status = m_connection->connectionStatus();
    // "Error: Please reconnect shortly." therefore reaches the band as the fixed sentence, while
    // any other status is shown as it is.
    in.connectionWhy = status.startsWith(QStringLiteral("Error: "))
                           ? QStringLiteral("the connection failed; the connection card says why")
                           : status;
    in.loadingPrinters = m_printers->isLoadingPrinters();
    in.printerName = m_printers->selectedPrinterName();
    in.printerProblem = m_printers->printerProblem();
    in.heldRequests = m_held ? m_held->count() : 0;
    // 2 cards from the directory and 1 interrupted here read as "3 cards may not have printed".
    in.doubtfulCards = (m_directory ? m_directory->doubtfulCount() : 0) + (m_interrupted ? m_interrupted->count() : 0);
    // A line of higher priority can hide the doubtful cards. If they go from 0 to 2 while the
    // connection is down, the text stays the same, yet changed() must still go out. Must be worked
    // out before m_doubtful is overwritten.
    const bool offerChanged = (in.doubtfulCards > 0) != (m_doubtful > 0);
    m_doubtful = in.doubtfulCards;
    // Since the inputs start fresh on each call, a route trouble that has ended leaves nothing
    // behind.
    if (const auto trouble = m_printers->routeTrouble()) {
        in.routePrinter = trouble->printerName;
        in.routeBoards = trouble->boards;
        in.routeProblem = trouble->problem;
        in.routeFallsBack = trouble->fallsBack;
        in.routeFails = trouble->fails;
    }
    in.choice = m_printers->choiceStanding();
    in.unlistedChoice = m_printers->unlistedChoice();
    in.replacedPrinter = m_printers->replacedPrinterName();
    Line line = lineFor(in);
    // The sign needs no comparison: in lineFor() lines with different signs also differ in text.
    if (line.tone == m_line.tone && line.text == m_line.text && line.word == m_line.word && !offerChanged)
        return;
    // Stored before the signal, so whoever answers changed() reads the new line.
    m_line = std::move(line);
    Q_EMIT changed();
}
