// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/home_state.h"

#include "core/log_categories.h"
#include "desk/burst_gate.h"
#include "desk/card_dispatch.h"
#include "desk/connection_supervisor.h"
#include "desk/desk_session.h"
#include "desk/keep_awake_switch.h"
#include "desk/station_directory.h"
#include "home/card_picture.h"
#include "home/startup_review.h"
#include "platform/autostart_entry.h"

// `session.desk()` is dereferenced in the initialiser list, so the desk must be open before this
// runs. The order in the body matters too: m_status is handed m_held and m_interrupted, so both
// have to exist before it is made.
HomeState::HomeState(DeskSession& session, const HomeServices& services, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_desk(*session.desk())
    , m_services(services)
{
    CardDispatch& dispatch = m_desk.dispatch();
    ConnectionSupervisor* connection = &m_desk.connection();
    m_printers = new PrinterState(dispatch, *services.notices, this);
    m_connection = new ConnectionState(*connection, this);
    m_held = new HeldRequestsState(m_desk.gate(), this);
    if (StartupReview* review = services.startupReview) {
        // What the last run held for a person waits behind the same prompt,
        // whenever the review finds it.
        const auto askAgain = [this, review] {
            // Collects what can still be printed: a record whose stored game cannot be parsed is
            // logged and skipped, and the others are still held.
            QList<CardRequest> requests;
            for (const PrintRecord& record : review->takeNotApproved()) {
                QString problem;
                const std::optional<Game> game = Game::fromJsonText(record.game, &problem);
                if (!game) {
                    qCWarning(lcPrinting).noquote()
                        << QStringLiteral("History entry %1 holds no printable game: %2").arg(record.id).arg(problem);
                    continue;
                }
                CardRequest request{*game, PrintOrigin{record.source, record.game, record.senderId, record.senderName}};
                // Ties the request to the history entry it came from, by that record's id.
                request.entry = quint64(record.id);
                requests << request;
            }
            m_desk.gate().holdUnapproved(requests);
        };
        // Connected first, then called once by hand: a signal the review emitted before this
        // screen existed would not be delivered again, so the direct call picks up what was
        // already found.
        connect(review, &StartupReview::notApprovedFound, this, askAgain);
        askAgain();
    }
    m_stations = new StationsState(m_desk.directory(), m_desk.venueCode(), this);
    m_diagnostics =
        new DiagnosticsState(*services.settings, services.logFile, connection, &dispatch, services.notices, this);
    m_diagnostics->setAccount(QStringLiteral("%1 (account %2)").arg(m_desk.userName()).arg(m_desk.userId()));
    m_diagnostics->followKeepAwake(&session.keepAwake());
    m_history = new HistoryState(services.history, &dispatch, services.notices, this);
    m_history->followWaitingCards(&m_desk.directory());
    m_interrupted = new InterruptedCardsState(services.startupReview, &dispatch, services.notices, this);
    m_status = new StationStatus(connection, &dispatch, this);
    m_status->followHeldRequests(m_held);
    m_status->followDoubtfulCards(&m_desk.directory(), m_interrupted);
    connect(&m_desk, &CardDesk::ended, this, &HomeState::isLiveChanged);
    connect(&session.keepAwake(), &KeepAwakeSwitch::onChanged, this, &HomeState::keepsAwakeChanged);
    // m_status is the context object as well as the captured pointer, so the connection ends with
    // it and the lambda never runs on a deleted status.
    connect(&dispatch, &CardDispatch::cardSent, m_status, [status = m_status](const Game& game, const QDateTime& at) {
        status->noteCardSent(game.name, game.board, at);
    });
}

HomeState::~HomeState() = default;

QString HomeState::userName() const
{
    return m_desk.userName();
}

qint64 HomeState::userId() const
{
    return m_desk.userId();
}

bool HomeState::isLive() const
{
    // Read from the desk on each call; the constructor relays CardDesk::ended as isLiveChanged so
    // bindings read it again.
    return !m_desk.hasEnded();
}

QString HomeState::samplePreviewSource() const
{
    return cardPreviewSource(m_desk.dispatch().sampleGame());
}

bool HomeState::startsAtLogin() const
{
    // With no autostart entry this is false, the same as an entry that is switched off.
    return m_services.autostart && m_services.autostart->isEnabled();
}

void HomeState::setStartsAtLogin(bool on)
{
    AutostartEntry* entry = m_services.autostart;
    // Compared with the entry as it is now, not with a remembered value. No entry or no change
    // means nothing is written and no signal goes out.
    if (!entry || on == startsAtLogin())
        return;
    if (entry->setEnabled(on)) {
        qCInfo(lcAutostart).noquote() << ((on ? QStringLiteral("wrote ") : QStringLiteral("removed ")) + entry->path());
    } else {
        QString what = entry->path() + QLatin1Char(' ')
            + (on ? QStringLiteral("could not be written") : QStringLiteral("could not be removed"));
        // The entry's own explanation replaces the general text only when switching on. A failed
        // removal keeps the path followed by "could not be removed".
        if (on && !entry->problem().isEmpty())
            what = entry->problem();
        qCWarning(lcAutostart).noquote() << (what);
        m_services.notices->raise(NoticeColour::Red, QStringLiteral("Start when I log in: ") + what);
    }
    // Either way the switch shows what the entry now is.
    Q_EMIT startsAtLoginChanged();
}

bool HomeState::keepsAwake() const
{
    return m_session.keepAwake().isOn();
}

void HomeState::setKeepsAwake(bool on)
{
    // No signal is emitted here: keepsAwakeChanged comes from the switch's onChanged, connected in
    // the constructor, so a change made elsewhere reaches the screen the same way.
    m_session.keepAwake().setOn(on);
}

void HomeState::signOut()
{
    // A repeated click, or a desk that has already ended, does nothing and emits no loggedOut. The
    // flag is set before the session is told, so a call that comes back in during signOut()
    // returns here; it is never cleared, which allows one sign-out per screen.
    if (m_loggingOut || m_desk.hasEnded())
        return;
    m_loggingOut = true;
    m_session.signOut();
    // The view replaces this screen on loggedOut; never from inside the
    // click that asked for it.
    QMetaObject::invokeMethod(this, &HomeState::loggedOut, Qt::QueuedConnection);
}

void HomeState::signInAgain()
{
    signOut();
}

void HomeState::showHeldInHistory()
{
    // The count only picks the wording; the filter itself is the id set. One held request gets the
    // singular sentence, three give "only the 3 held print requests are shown".
    const int n = m_held->count();
    m_history->showOnly(m_held->entryIds(),
                        n == 1 ? QStringLiteral("Filtered: only the held print request is shown.")
                               : QStringLiteral("Filtered: only the %1 held print requests are shown.").arg(n));
}

void HomeState::showInterruptedInHistory()
{
    // Count and ids both read the current offer without taking it, so looking at the history
    // leaves the cards still offered.
    const int n = m_interrupted->count();
    m_history->showOnly(m_interrupted->entryIds(),
                        n == 1 ? QStringLiteral("Filtered: only the card that may not have printed is shown.")
                               : QStringLiteral("Filtered: only the %1 cards that may not have printed are shown.")
                                     .arg(n));
}
