// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "home/board_routes_state.h"
#include "printers/printer_list_model.h"

#include <QObject>
#include <QString>

class CardDispatch;
class NoticeQueue;

// The home screen's printer card: the listed printers with the chosen one
// marked, the choice dialog, the sample card and what the chosen and the
// route printers can do now. It shows the session's `CardDispatch` and
// forwards clicks to it; the printers, the choice and the jobs are the
// dispatch's, and outlive this screen.
class PrinterState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoadingPrinters READ isLoadingPrinters NOTIFY isLoadingPrintersChanged)
    // The listed printers, each marked when it is shown as selected.
    Q_PROPERTY(PrinterListModel* printerList READ printerList CONSTANT)
    Q_PROPERTY(bool hasSelectedPrinter READ hasSelectedPrinter NOTIFY selectedPrinterChanged)
    Q_PROPERTY(QString selectedPrinterName READ selectedPrinterName NOTIFY selectedPrinterChanged)
    // Index of the chosen entry in the list, -1 when the choice is not listed.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedPrinterChanged)
    // Says when the printer in use is not one a person chose, why it is
    // that one and how to keep one, without naming it again (the "Selected"
    // line does); empty once someone has chosen the one in use.
    Q_PROPERTY(QString choiceNote READ choiceNote NOTIFY selectedPrinterChanged)
    // Whether the note is a warning (the printer in use changed, or the
    // chosen one is not listed) rather than the first start's advice.
    Q_PROPERTY(bool choiceNoteWarns READ choiceNoteWarns NOTIFY selectedPrinterChanged)
    Q_PROPERTY(bool isPrinting READ isPrinting NOTIFY isPrintingChanged)
    // Why the chosen printer cannot print now (paused, out of paper ...);
    // empty while it can.
    Q_PROPERTY(QString printerProblem READ printerProblem NOTIFY printerProblemChanged)
    // The chosen printer was looked at and can print.
    Q_PROPERTY(bool printerReady READ printerReady NOTIFY printerProblemChanged)
    // The "Printers and boards" screen: which boards each printer serves.
    Q_PROPERTY(BoardRoutesState* boardRoutes READ boardRoutes CONSTANT)
    // The route printers that cannot print now, one line each.
    Q_PROPERTY(QString routeProblems READ routeProblems NOTIFY printerConditionsChanged)
public:
    PrinterState(CardDispatch& dispatch, NoticeQueue& notices, QObject* parent = nullptr);

    bool isLoadingPrinters() const;
    PrinterListModel* printerList() { return &m_printerList; }
    bool hasSelectedPrinter() const;
    QString selectedPrinterName() const;
    int selectedIndex() const;
    QString choiceNote() const;
    bool choiceNoteWarns() const;
    bool isPrinting() const;
    QString printerProblem() const;
    bool printerReady() const;
    BoardRoutesState* boardRoutes() { return m_boardRoutes; }
    QString routeProblems() const;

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
    Q_INVOKABLE void printSample();

Q_SIGNALS:
    void isLoadingPrintersChanged();
    void selectedPrinterChanged();
    void isPrintingChanged();
    void printerProblemChanged();
    void printerConditionsChanged();
    void printerSelectionDialogRequested();
    void printerSelectionDialogFinished();

private:
    void showSelection();

    CardDispatch& m_dispatch;
    NoticeQueue& m_notices;
    PrinterListModel m_printerList;
    BoardRoutesState* m_boardRoutes = nullptr;
};
