#include "home/station_status.h"

#include "home/connection_supervisor.h"
#include "home/held_requests_state.h"
#include "printers/printer_state.h"

namespace {
const QString Dash = QStringLiteral(" \u2014 ");
const QString PausedProblem = QStringLiteral("the printer is paused");
} // namespace

StationStatus::Line StationStatus::lineFor(const Inputs& in)
{
    // Nothing can arrive: whatever the printer does, no card will come out.
    if (!in.connected)
        return {Tone::Red, QStringLiteral("Not receiving print requests") + Dash + in.connectionWhy};
    if (in.printerName.isEmpty())
        return {Tone::Red,
                QStringLiteral("Not receiving print requests") + Dash
                    + (in.loadingPrinters ? QStringLiteral("looking for printers")
                                          : QStringLiteral("no printer is chosen"))};
    // No scheduler, or no such queue: a card sent now fails, it does not wait.
    if (in.printerProblem.startsWith(QStringLiteral("the print service ")))
        return {Tone::Red, QStringLiteral("Not printing") + Dash + in.printerProblem};
    // Nothing wrong with the machines, but no card comes out until a person
    // answers: "Ready" would be a lie in green.
    if (in.heldRequests > 0)
        return {Tone::Orange,
                QStringLiteral("Cards held") + Dash
                    + (in.heldRequests == 1
                           ? QStringLiteral("1 print request waits for your answer")
                           : QStringLiteral("%1 print requests wait for your answer").arg(in.heldRequests))};
    // CUPS still takes the jobs of a printer that cannot print: they wait.
    if (in.printerProblem == PausedProblem)
        return {Tone::Orange, QStringLiteral("Printer paused") + Dash + QStringLiteral("cards wait in the queue")};
    if (!in.printerProblem.isEmpty())
        return {Tone::Orange,
                QStringLiteral("Printer not printing: ") + in.printerProblem + Dash
                    + QStringLiteral("cards wait in the queue")};
    return {Tone::Green, QStringLiteral("Ready") + Dash + QStringLiteral("printing to ") + in.printerName};
}

QString StationStatus::lastCardText(const QString& gameName, const QString& board, const QDateTime& at)
{
    static const QString separator = QStringLiteral(" \u00b7 ");
    QString text = QStringLiteral("Last card: ") + gameName;
    if (!board.isEmpty())
        text += separator + QStringLiteral("Board ") + board;
    return text + separator + at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

StationStatus::StationStatus(ConnectionSupervisor* connection, PrinterState* printers, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_printers(printers)
{
    connect(connection, &ConnectionSupervisor::statusChanged, this, &StationStatus::update);
    connect(printers, &PrinterState::selectedPrinterChanged, this, &StationStatus::update);
    connect(printers, &PrinterState::printerProblemChanged, this, &StationStatus::update);
    connect(printers, &PrinterState::isLoadingPrintersChanged, this, &StationStatus::update);
    update();
}

void StationStatus::noteCardSent(const QString& gameName, const QString& board, const QDateTime& at)
{
    m_lastCard = lastCardText(gameName, board, at);
    Q_EMIT lastCardChanged();
}

void StationStatus::followHeldRequests(HeldRequestsState* held)
{
    m_held = held;
    connect(held, &HeldRequestsState::heldChanged, this, &StationStatus::update);
    update();
}

void StationStatus::update()
{
    if (!m_connection || !m_printers)
        return;
    Inputs in;
    in.connected = m_connection->isConnected();
    in.connectionWhy = m_connection->reason().isEmpty() ? m_connection->connectionStatus() : m_connection->reason();
    in.loadingPrinters = m_printers->isLoadingPrinters();
    in.printerName = m_printers->selectedPrinterName();
    in.printerProblem = m_printers->printerProblem();
    in.heldRequests = m_held ? m_held->count() : 0;
    Line line = lineFor(in);
    if (line.tone == m_line.tone && line.text == m_line.text)
        return;
    m_line = std::move(line);
    Q_EMIT changed();
}
