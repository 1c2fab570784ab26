// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/printer_state.h"

#include "core/notice_queue.h"
#include "desk/card_dispatch.h"

// Keeps the home screen's list of printers in step with the dispatch and relays the dispatch's
// change signals. The getters read the dispatch when called, so m_printerList is the one copy held
// here that can go stale. Each refill passes no selected name, which is why showSelection() must
// follow it. The constructor fills the list itself because the signals report later changes only.
// Choices made here go to the dispatch, and the screen changes when its signals come back.
PrinterState::PrinterState(CardDispatch& dispatch, NoticeQueue& notices, QObject* parent)
    : QObject(parent)
    , m_dispatch(dispatch)
    , m_notices(notices)
{
    m_printerList.reset(dispatch.printers(), std::nullopt);
    showSelection();
    connect(&dispatch, &CardDispatch::printersChanged, this, [this] {
        m_printerList.reset(m_dispatch.printers(), std::nullopt);
        showSelection();
    });
    // The mark in the list moves before the signal goes out, so a view that reads the list on
    // hearing it finds the mark and selectedPrinterName() in agreement.
    connect(&dispatch, &CardDispatch::selectedPrinterChanged, this, [this] {
        showSelection();
        Q_EMIT selectedPrinterChanged();
    });
    connect(&dispatch, &CardDispatch::isLoadingPrintersChanged, this, &PrinterState::isLoadingPrintersChanged);
    connect(&dispatch, &CardDispatch::isPrintingChanged, this, &PrinterState::isPrintingChanged);
    connect(&dispatch, &CardDispatch::printerProblemChanged, this, &PrinterState::printerProblemChanged);
    connect(&dispatch, &CardDispatch::printerConditionsChanged, this, &PrinterState::printerConditionsChanged);
    m_boardRoutes = new BoardRoutesState(dispatch, this);
}

// The index decides whether there is a mark, and the name decides where. With index -1 the name
// passed is nullopt, even if the dispatch still has a selected printer.
void PrinterState::showSelection()
{
    // An empty listing keeps the earlier choice in force, though it is no
    // entry: nothing in the list is marked then.
    m_printerList.setSelectedName(m_dispatch.selectedIndex() >= 0 ? std::optional<QString>(selectedPrinterName())
                                                                  : std::nullopt);
}

// With no printer selected there is nothing to explain, so the standing is not looked at. The
// switch has no default, which lets a compiler point out a standing added later without a note.
QString PrinterState::choiceNote() const
{
    using Standing = CardDispatch::ChoiceStanding;
    if (!m_dispatch.hasSelectedPrinter())
        return {};
    switch (m_dispatch.choiceStanding()) {
    case Standing::Chosen: return {};
    // The line above names the printer in use: the note says only why it
    // is that one.
    case Standing::FirstListed:
        return QStringLiteral("Picked as the first printer listed. Choose a printer to keep it at the next start.");
    case Standing::FirstListedChanged:
        return QStringLiteral("Picked in place of %1: the print service now lists this one first. Choose a printer "
                              "to keep one.")
            .arg(m_dispatch.replacedPrinterName());
    case Standing::ChosenNotListed:
        return QStringLiteral("The chosen printer (%1) is not listed: cards print here until it is back or you "
                              "choose another.")
            .arg(m_dispatch.unlistedChoice());
    }
    // Reached only if the standing is none of the four values above.
    return {};
}

// True for the two notes that name a printer other than the one in use: the replaced one, or the
// chosen one that is not listed. FirstListed stays plain advice.
bool PrinterState::choiceNoteWarns() const
{
    const CardDispatch::ChoiceStanding standing = m_dispatch.choiceStanding();
    return standing == CardDispatch::ChoiceStanding::FirstListedChanged
           || standing == CardDispatch::ChoiceStanding::ChosenNotListed;
}

bool PrinterState::isLoadingPrinters() const
{
    return m_dispatch.isLoadingPrinters();
}

bool PrinterState::hasSelectedPrinter() const
{
    return m_dispatch.hasSelectedPrinter();
}

QString PrinterState::selectedPrinterName() const
{
    return m_dispatch.selectedPrinterName();
}

int PrinterState::selectedIndex() const
{
    return m_dispatch.selectedIndex();
}

bool PrinterState::isPrinting() const
{
    return m_dispatch.isPrinting();
}

QString PrinterState::printerProblem() const
{
    return m_dispatch.printerProblem();
}

bool PrinterState::printerReady() const
{
    return m_dispatch.printerReady();
}

QString PrinterState::routeProblems() const
{
    return m_dispatch.routeProblems();
}

void PrinterState::loadPrinters()
{
    m_dispatch.loadPrinters();
}

// With an empty listing the view gets a notice instead of the request signal, so no dialog opens
// and no closePrinterDialog() call is due.
void PrinterState::openPrinterDialog()
{
    if (m_dispatch.printers().empty()) {
        m_notices.raise(NoticeColour::Orange,
                        QStringLiteral("No printers available. Please refresh the printer list."));
        return;
    }
    Q_EMIT printerSelectionDialogRequested();
}

// The index goes on unchecked, -1 included, and the finished signal follows a cancelled dialog as
// well as a choice.
void PrinterState::closePrinterDialog(int index)
{
    m_dispatch.choosePrinter(index);
    Q_EMIT printerSelectionDialogFinished();
}

// Unlike closePrinterDialog(), this sends no finished signal, since no dialog was open.
void PrinterState::choosePrinter(int index)
{
    m_dispatch.choosePrinter(index);
}

void PrinterState::printSample()
{
    m_dispatch.printSample();
}
