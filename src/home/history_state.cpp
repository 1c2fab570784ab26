// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/history_state.h"

#include "core/log_categories.h"
#include "core/notice_queue.h"
#include "history/print_history.h"
#include "home/card_picture.h"
#include "desk/card_dispatch.h"
#include "desk/station_directory.h"
#include "scorecard/game.h"
#include "scorecard/scorecard_renderer.h"

#include <QTimer>

// Drives the history screen: it reads the records from PrintHistory, hands them to the list model
// and turns clicks into prints and previews. While the screen is open each change in the history
// starts a read, with one read under way at a time and later changes folded into a single
// follow-up. While the pointer holds the list still, a finished read only refreshes the rows and
// is kept in m_waiting, until the pointer leaves or showWaiting() is called. Without a history,
// load() does nothing and the list stays empty.
HistoryState::HistoryState(PrintHistory* history, CardDispatch* printers, NoticeQueue* notices, QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_printers(printers)
    , m_notices(notices)
    , m_entries(this)
{
    connect(&m_entries, &HistoryListModel::waitingCountChanged, this, &HistoryState::waitingTextChanged);
    if (history)
        connect(history, &PrintHistory::changed, this, [this] {
            if (m_open)
                load();
        });
}

void HistoryState::open()
{
    m_open = true;
    load();
    // QtPdf's first document costs about 70 ms: pay it once the screen has
    // drawn, not at start and not on the first "Preview".
    static bool pdfEngineLoaded = false;
    // The flag is static, so the cost is paid once per process, however many of these objects
    // exist. The timer has this object as its context and does not fire once it is gone.
    if (!pdfEngineLoaded) {
        pdfEngineLoaded = true;
        QTimer::singleShot(300, this, [] { cardPicture(ScorecardRenderer::render(Game::sample()), 8); });
    }
}

void HistoryState::close()
{
    m_open = false;
    // A prompt's games were a look at the moment: the next opening lists
    // all again (a typed search stays, and says so).
    showAll();
}

void HistoryState::showOnly(const QSet<qint64>& entryIds, const QString& text)
{
    // An empty set lifts the limit in the model, which is how showAll() works. The ids are passed
    // on even when the text is unchanged, as the same words can stand for other entries.
    m_entries.setOnlyEntries(entryIds);
    if (text != m_onlyText) {
        m_onlyText = text;
        Q_EMIT onlyTextChanged();
    }
}

void HistoryState::showAll()
{
    showOnly({}, QString());
}

void HistoryState::load()
{
    if (!m_history)
        return;
    // Changes during a read only set the flag, so three of them lead to one further read, not
    // three.
    if (m_loading) {
        m_stale = true;
        return;
    }
    m_loading = true;
    Q_EMIT isLoadingChanged();
    m_history->listWithGaps(ShownEntries, this,
                            [this](QList<PrintRecord> records, QList<HistoryGap> gaps, QString unavailable) {
        if (m_holding) {
            // The rows are refreshed before the records are moved into m_waiting, since a
            // moved-from list would have nothing left to show. A later read replaces the one
            // waiting, so only the latest is kept.
            m_entries.updateInPlace(records);
            m_waiting = std::move(records);
            m_waitingGaps = std::move(gaps);
        } else {
            m_entries.reset(std::move(records), gaps);
            m_waiting.reset();
            m_waitingGaps.clear();
        }
        const QString problem = unavailable.isEmpty()
            ? QString()
            : QStringLiteral("The print history cannot be opened (%1). Print requests are still printed, "
                             "but they are not recorded.")
                  .arg(unavailable);
        if (problem != m_problem) {
            m_problem = problem;
            Q_EMIT problemChanged();
        }
        // Cleared before the follow-up below, or that load() would see a read still under way and
        // merely set m_stale again. Once the screen is closed no follow-up is made.
        m_loading = false;
        Q_EMIT isLoadingChanged();
        Q_EMIT loaded();
        if (m_stale && m_open) {
            m_stale = false;
            load();
        }
    });
}

std::optional<Game> HistoryState::gameOf(qint64 entryId)
{
    const PrintRecord* record = m_entries.recordWithId(entryId);
    // An unknown id ends quietly, while an entry whose game cannot be read is logged and raises a
    // red notice.
    if (!record)
        return std::nullopt;
    QString problem;
    if (auto game = Game::fromJsonText(record->game, &problem))
        return game;
    qCInfo(lcPrinting).noquote() << (QStringLiteral("History entry %1 holds no printable game: %2").arg(entryId).arg(problem));
    m_notices->raise(NoticeColour::Red, QStringLiteral("This entry holds no game that can be printed"));
    return std::nullopt;
}

void HistoryState::reprint(qint64 entryId)
{
    if (!m_printers)
        return;
    if (m_stations && entryId > 0 && m_stations->printWaitingCardHere(quint64(entryId)))
        return;
    if (m_stations && entryId > 0 && m_stations->printWaitingCardHere(quint64(entryId)))
        return;
    const std::optional<Game> game = gameOf(entryId);
    if (!game)
        return;
    // The second lookup cannot be null: gameOf() has just found this entry and nothing in between
    // changes the list. The game text goes along as it was recorded, not written anew from the
    // parsed game.
    m_printers->print(CardRequest{*game, PrintOrigin{PrintRecord::Source::Reprint, m_entries.recordWithId(entryId)->game}});
}

QString HistoryState::previewSource(qint64 entryId)
{
    const std::optional<Game> game = gameOf(entryId);
    return game ? cardPreviewSource(*game) : QString();
}

void HistoryState::setFilter(const QString& text)
{
    // Compared as typed, so going from "ada" to "ada " still updates the field, though the model
    // folds both to the same search and leaves the rows alone.
    if (text == m_filterText)
        return;
    m_filterText = text;
    m_entries.setFilter(text);
    Q_EMIT filterChanged();
}

void HistoryState::setHoldingStill(bool holding)
{
    if (holding == m_holding)
        return;
    m_holding = holding;
    Q_EMIT holdingStillChanged();
    if (!holding)
        showWaiting();
}

void HistoryState::showWaiting()
{
    // Tests whether a read is waiting, not whether it holds anything: a waiting read with no
    // records must still empty the list.
    if (!m_waiting)
        return;
    QList<PrintRecord> records = std::move(*m_waiting);
    m_waiting.reset();
    // The gaps are taken out in the same step, so records and gaps of one read are shown together
    // and neither is left behind for the next.
    m_entries.reset(std::move(records), std::exchange(m_waitingGaps, {}));
}

QString HistoryState::waitingText() const
{
    const int waiting = m_entries.waitingCount();
    return waiting > 0 ? QStringLiteral("%1 new").arg(waiting) : QString();
}

QString HistoryState::reprintQuestion(qint64 entryId) const
{
    const PrintRecord* record = m_entries.recordWithId(entryId);
    if (!record || !m_printers || !m_printers->hasSelectedPrinter())
        return {};
    if (record->outcome == PrintRecord::Outcome::Elsewhere || record->outcome == PrintRecord::Outcome::Unconfirmed)
        return QStringLiteral("Print %1 here on %2?").arg(record->gameName, m_printers->selectedPrinterName());
    // Both values go into one arg() call, which fills the places in a single pass, so a game name
    // that itself contains "%2" is left as it is.
    return QStringLiteral("Print %1 again on %2?").arg(record->gameName, m_printers->selectedPrinterName());
}
