// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/interrupted_cards_state.h"

#include "core/log_categories.h"
#include "core/notice_queue.h"
#include "home/startup_review.h"
#include "desk/card_dispatch.h"
#include "scorecard/game.h"

InterruptedCardsState::InterruptedCardsState(StartupReview* review, CardDispatch* printers, NoticeQueue* notices,
                                             QObject* parent)
    : QObject(parent)
    , m_review(review)
    , m_printers(printers)
    , m_notices(notices)
{
    // The review's one signal is relayed as offerChanged, which notifies count, message and games
    // together. The test keeps connect() from being given a null sender.
    if (review)
        connect(review, &StartupReview::offeredChanged, this, &InterruptedCardsState::offerChanged);
}

int InterruptedCardsState::count() const
{
    // m_review is a QPointer, so a review that was deleted counts as nothing offered, just like
    // one that was never given.
    return m_review ? int(m_review->offered().size()) : 0;
}

QString InterruptedCardsState::message() const
{
    const int n = count();
    if (n == 1)
        return QStringLiteral("1 card was not printed when the station stopped");
    return QStringLiteral("%1 cards were not printed when the station stopped").arg(n);
}

QString InterruptedCardsState::games() const
{
    if (!m_review)
        return QString();
    const QList<PrintRecord>& offered = m_review->offered();
    QStringList named;
    for (const PrintRecord& record : offered) {
        // Stops at GamesNamed names. With 9 games offered, six are named and the text ends in "
        // and 3 more"; with exactly six there is no such ending.
        if (named.size() == GamesNamed)
            break;
        // A nameless game still takes a place in the list, which keeps the "more" figure right.
        named << (record.gameName.isEmpty() ? QStringLiteral("(no name)") : record.gameName);
    }
    QString text = named.join(QStringLiteral(", "));
    if (offered.size() > named.size())
        text += QStringLiteral(" and %1 more").arg(offered.size() - named.size());
    return text;
}

QSet<qint64> InterruptedCardsState::entryIds() const
{
    // Empty when there is no review, the same case in which count() gives 0.
    QSet<qint64> ids;
    if (m_review)
        for (const PrintRecord& record : m_review->offered())
            ids.insert(record.id);
    return ids;
}

void InterruptedCardsState::printThem()
{
    if (!m_review || m_review->offered().isEmpty() || !m_printers)
        return;
    // Checked before the offer is taken, so the user can choose a printer and click again with the
    // cards still offered.
    if (!m_printers->hasSelectedPrinter()) {
        m_notices->raise(NoticeColour::Orange, QStringLiteral("Please select a printer first"));
        return;
    }
    // Held as a list of its own, so the loop does not depend on the review's list while cards are
    // being printed.
    const QList<PrintRecord> records = m_review->takeOffered();
    qCInfo(lcPrinting).noquote() << (QStringLiteral("Printing %1 interrupted card(s) again on %2")
                          .arg(records.size())
                          .arg(m_printers->selectedPrinterName()));
    for (const PrintRecord& record : records) {
        QString problem;
        const std::optional<Game> game = Game::fromJsonText(record.game, &problem);
        if (!game) {
            // Offered as a card that was not printed: it must not vanish
            // without a word when it cannot be printed now either.
            qCWarning(lcPrinting).noquote() << (QStringLiteral("History entry %1 holds no printable game: %2").arg(record.id).arg(problem));
            m_notices->raise(NoticeColour::Red, QStringLiteral("This entry holds no game that can be printed"));
            // One unreadable entry does not stop the rest from printing.
            continue;
        }
        // Goes out as a new request with the stored game text as its origin. No entry id is set,
        // unlike the held requests in HomeState, so it is not tied to the interrupted entry.
        m_printers->print(CardRequest{*game, PrintOrigin{PrintRecord::Source::Reprint, record.game}});
    }
}

void InterruptedCardsState::dismiss()
{
    // The properties are not touched here; they are read again when the review emits
    // offeredChanged.
    if (m_review)
        m_review->dismissOffer();
}
