/*
 * Holds the printer list, the chosen printer and the printing mark, and turns print requests into
 * recorded jobs. A load reads the stored URL, asks the service for a listing, lets applyListing
 * pick an entry and ends in endListing, which closes the count that loadPrinters opened. A choice
 * from the dialog or the drop-down passes through select and is then written to the preferences.
 * printGame hands the job to RecordedPrint and reports its answer through the notice queue.
 * Callbacks that arrive later test m_live before they change state or raise a notice.
 */
#include "printers/printer_state.h"

#include "core/diagnostics.h"
#include "core/log_categories.h"
#include "platform/preferences_store.h"
#include "printers/recorded_print.h"
#include "printers/selected_printer_key.h"

PrinterState::PrinterState(PrintService& service, PreferencesStore& preferences, NoticeQueue& notices, QObject* parent,
                           PrintHistory* history)
    : QObject(parent)
    , m_service(service)
    , m_preferences(preferences)
    , m_notices(notices)
    , m_history(history)
    , m_pipeline(service)
    , m_sampleGame(Game::sample())
{
    m_service.watchPrinters(this, [this](const QString& url, const QString& problem) {
        if (!m_live)
            return;
        // An empty text means the printer is fine again, so its entry is removed. Problems are
        // kept for unchosen printers too, which lets a later choice show its problem at once.
        if (problem.isEmpty())
            m_problems.remove(url);
        else
            m_problems.insert(url, problem);
        if (m_selected && m_selected->url == url)
            Q_EMIT printerProblemChanged();
    });
    // The choice shows at once, from memory; a next start would not find it.
    connect(&m_preferences, &PreferencesStore::writeFailed, this, [this](const QString& key, const QString& reason) {
        if (key != SelectedPrinterKey || !m_live)
            return;
        // The same reason always builds the same text, so comparing texts is enough to keep
        // repeated failed writes from stacking equal notices.
        const QString text = choiceNotSavedText(reason);
        if (!m_notices.holds(text))
            m_notices.raise(NoticeColour::Red, text);
    });
}

QString PrinterState::choiceNotSavedText(const QString& reason)
{
    return QStringLiteral("The printer choice could not be saved: ") + reason;
}

QString PrinterState::printerProblem() const
{
    // A URL without an entry yields an empty string from value(), the same answer as no choice at
    // all.
    return m_selected ? m_problems.value(m_selected->url) : QString();
}

int PrinterState::choiceOnLoad(const std::vector<PrinterInfo>& printers, const std::optional<QString>& storedUrl)
{
    if (printers.empty())
        return -1;
    // With URLs a, b, c a stored c gives 2; a stored x, or nothing stored, falls through to 0.
    if (storedUrl) {
        for (size_t i = 0; i < printers.size(); ++i)
            if (printers[i].url == *storedUrl)
                return int(i);
    }
    return 0;
}

void PrinterState::loadPrinters()
{
    // Each load takes its own number. If loads 1 and 2 overlap, the answer to 1 finds the member
    // at 2 and is not applied, whichever arrives first.
    const quint64 generation = ++m_listingGeneration;
    // Overlapping loads are counted, so the loading signal goes out only on the step from 0 to 1
    // here and from 1 to 0 in endListing.
    if (++m_listingsUnderway == 1)
        Q_EMIT isLoadingPrintersChanged();

    list(m_preferences.readText(SelectedPrinterKey), generation);
}

void PrinterState::list(const std::optional<QString>& storedUrl, quint64 generation)
{
    m_service.listPrinters(this, [this, storedUrl, generation](PrinterListing listing) {
        // A failed listing leaves the earlier printers and choice untouched.
        if (listing.error) {
            endListing(listing.error);
            return;
        }
        // Records are gathered in a local list first, so a record that throws PrinterRecordError
        // ends the whole listing without leaving m_printers half filled.
        std::vector<PrinterInfo> printers;
        printers.reserve(listing.records.size());
        try {
            for (const auto& record : listing.records)
                printers.push_back(PrinterInfo::fromRecord(record));
        } catch (const PrinterRecordError& e) {
            endListing(QString::fromUtf8(e.what()));
            return;
        }
        // A listing overtaken by a newer one is stale: only the newest counts.
        if (m_live && generation == m_listingGeneration)
            applyListing(std::move(printers), storedUrl);
        // A stale listing must end here as well, because loadPrinters counted it; otherwise the
        // loading mark would stay on.
        endListing(std::nullopt);
    });
}

void PrinterState::applyListing(std::vector<PrinterInfo> printers, const std::optional<QString>& storedUrl)
{
    m_printers = std::move(printers);
    const int choice = choiceOnLoad(m_printers, storedUrl);
    // The choice is a copy, not a reference into m_printers, so it outlives the replacement of the
    // list.
    if (choice >= 0)
        m_selected = m_printers[size_t(choice)];
    // An empty list keeps the earlier choice in force, though it is no entry.
    m_selectedIndex = choice;
    m_printerList.reset(m_printers, m_selected ? std::optional<QString>(m_selected->name) : std::nullopt);
    // Signals go out only after the list, choice, index and model agree, since a directly
    // connected slot may read them all at once.
    Q_EMIT printersChanged();
    Q_EMIT selectedPrinterChanged();
    Q_EMIT printerProblemChanged();
}

void PrinterState::endListing(const std::optional<QString>& failure)
{
    if (!m_live)
        return;
    if (failure)
        Diagnostics::line(lcPrinting(), QStringLiteral("Failed to load printers: ") + *failure);
    if (--m_listingsUnderway == 0)
        Q_EMIT isLoadingPrintersChanged();
    // Sent for each listing that ends while live, including a failed or stale one, even if another
    // is still underway.
    Q_EMIT printersLoaded();
}

void PrinterState::openPrinterDialog()
{
    if (m_printers.empty()) {
        m_notices.raise(NoticeColour::Orange,
                        QStringLiteral("No printers available. Please refresh the printer list."));
        return;
    }
    Q_EMIT printerSelectionDialogRequested();
}

void PrinterState::closePrinterDialog(int index)
{
    // An index outside the list counts as a dialog closed without a choice: nothing is stored, but
    // the view still gets its finished signal.
    if (index < 0 || size_t(index) >= m_printers.size()) {
        Q_EMIT printerSelectionDialogFinished();
        return;
    }
    // Selecting comes before saving, so the choice holds for this session even when the write
    // fails.
    select(index);
    saveSelectedPrinter(m_printers[size_t(index)]);
    Q_EMIT printerSelectionDialogFinished();
}

void PrinterState::choosePrinter(int index)
{
    if (index < 0 || size_t(index) >= m_printers.size())
        return;
    select(index);
    saveSelectedPrinter(m_printers[size_t(index)]);
}

void PrinterState::select(int index)
{
    // Callers must have checked the index against m_printers; it is not checked again here.
    m_selected = m_printers[size_t(index)];
    m_selectedIndex = index;
    m_printerList.setSelectedName(m_selected->name);
    Q_EMIT selectedPrinterChanged();
    Q_EMIT printerProblemChanged();
}

void PrinterState::saveSelectedPrinter(const PrinterInfo& printer)
{
    m_preferences.writeText(SelectedPrinterKey, printer.url);
}

void PrinterState::printGame(const Game& game, const PrintOrigin& origin)
{
    // The record is made before the printer is checked, so a request refused for lack of a choice
    // can still be filed.
    PrintRecord record = RecordedPrint::request(game, origin.source, origin.received);
    if (!m_selected) {
        const QString text = QStringLiteral("Please select a printer first");
        RecordedPrint::refuse(m_history, std::move(record), text);
        m_notices.raise(NoticeColour::Orange, text);
        return;
    }
    // Set before the job is sent: an answer arriving within the send call would otherwise clear
    // the mark first and leave it on afterwards.
    setPrinting(true);
    // The notice names the printer the job went to, even if the choice has
    // changed while it printed. The history hears of the job even once the
    // screen is gone: it went out all the same.
    const auto answered = [this](const PrintOutcome&, const Notice& notice) {
        if (!m_live)
            return;
        m_notices.raise(notice.colour, notice.text, notice.durationMs);
        // Cleared before printFinished, so a slot on that signal already sees isPrinting as false.
        setPrinting(false);
        Q_EMIT printFinished();
    };
    const auto followed = [this](const JobReport&, const std::optional<Notice>& news) {
        if (m_live && news)
            m_notices.raise(news->colour, news->text, news->durationMs);
    };
    RecordedPrint::send(m_pipeline, m_history, game, *m_selected, std::move(record), this, answered, followed);
}

void PrinterState::printSample()
{
    // The empty received text makes RecordedPrint::request store the sample game's own JSON.
    printGame(m_sampleGame, PrintOrigin{PrintRecord::Source::Sample, QString()});
}

void PrinterState::setPrinting(bool printing)
{
    // Setting the same value again emits nothing, so isPrintingChanged always means a real change.
    if (m_printing == printing)
        return;
    m_printing = printing;
    Q_EMIT isPrintingChanged();
}
