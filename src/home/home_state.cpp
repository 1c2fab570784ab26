#include "home/home_state.h"

#include "core/diagnostics.h"
#include "core/log_categories.h"
#include "core/settings.h"
#include "home/card_picture.h"
#include "home/print_job_subscription.h"
#include "platform/autostart_entry.h"
#include "platform/network_watch.h"
#include "platform/preferences_store.h"
#include "printers/recorded_print.h"
#include "signin/sign_in_token.h"

namespace {

// A card another live station prints: in this station's history as theirs.
void recordLeftToStation(PrintHistory* history, const Game& game, const PrintOrigin& origin, const QString& station)
{
    const QString text = QStringLiteral("Printed by station %1, which takes board \"%2\"").arg(station, game.board);
    // Filed already while it waited for the stations' answers.
    if (origin.heldTicket && history) {
        history->recordAnswer(origin.heldTicket, 0, PrintRecord::Outcome::Elsewhere, text, station);
        return;
    }
    PrintRecord record = origin.recordOf(game);
    record.remark = station;
    RecordedPrint::refuse(history, record, text, PrintRecord::Outcome::Elsewhere);
}

} // namespace

HomeState::HomeState(const User& user, const HomeServices& services, QObject* parent)
    : QObject(parent)
    , m_userId(user.id)
    , m_userName(user.name)
    , m_services(services)
{
    m_printers =
        new PrinterState(*services.printService, *services.preferences, *services.notices, this, services.history);
    m_held = new HeldRequestsState(m_printers, services.notices, *services.timers, services.settings->printBurstLimit(),
                                   this);
    // Decided before the burst window: a card another station prints is no
    // part of this station's burst.
    m_stations = makeStations();
    const qint64 id = user.id;
    m_connection = new ConnectionSupervisor(
        *services.timers, *services.token, *services.settings, services.clientFactory,
        [id, hooks = printJobHooks()](RealtimeClient& client) { subscribePrintJobs(client, id, hooks); }, this);
    m_connection->setJitter(services.retryJitter);
    if (NetworkWatch* network = services.network) {
        connect(network, &NetworkWatch::cameBack, m_connection, &ConnectionSupervisor::networkCameBack);
        connect(m_connection, &ConnectionSupervisor::connectionLost, network, &NetworkWatch::start);
    }
    m_diagnostics =
        new DiagnosticsState(*services.settings, services.logFile, m_connection, m_printers, services.notices, this);
    m_diagnostics->setAccount(QStringLiteral("%1 (account %2)").arg(user.name).arg(user.id));
    m_history = new HistoryState(services.history, m_printers, services.notices, this);
    m_interrupted = new InterruptedCardsState(services.startupReview, m_printers, services.notices, this);
    m_status = new StationStatus(m_connection, m_printers, this);
    m_status->followHeldRequests(m_held);
    connect(m_printers, &PrinterState::cardSent, m_status, [status = m_status](const Game& game, const QDateTime& at) {
        status->noteCardSent(game.name, game.board, at);
    });
}

StationsState* HomeState::makeStations()
{
    const StationsState::Services stationServices{
        m_services.timers,         m_services.preferences,          m_printers,
        QString::number(m_userId), QStringLiteral(STATION_VERSION), m_services.rosterFile,
        m_services.notices};
    QPointer<HomeState> self(this);
    return new StationsState(
        stationServices,
        [self](const Game& game, const PrintOrigin& origin) {
            if (self)
                self->m_held->offer(game, origin);
        },
        [self](const Game& game, const PrintOrigin& origin, const QString& station) {
            if (self)
                recordLeftToStation(self->m_services.history, game, origin, station);
        },
        this);
}

// The connection's clients live in the supervisor, which this screen owns;
// each hook still checks that the screen is there, since a client may be
// let go later than its screen.
PrintJobHooks HomeState::printJobHooks()
{
    QPointer<HomeState> self(this);
    PrintJobHooks hooks;
    hooks.isLive = [self] { return self && self->m_live; };
    hooks.showBlueNotice = [self](const QString& text, qint64 durationMs) {
        if (self)
            self->m_services.notices->raise(NoticeColour::Blue, text, durationMs);
    };
    hooks.printGame = [self](const Game& game, const PrintOrigin& origin) {
        if (self)
            self->m_stations->route(game, origin);
    };
    hooks.channelMade = [self](RealtimeClient& client, ChannelSubscription& channel) {
        if (self)
            self->m_stations->attach(client, channel);
    };
    hooks.requestDropped = [self](const PrintOrigin& origin, const QString& why) {
        if (self)
            RecordedPrint::drop(self->m_services.history, origin.source, origin.received, why, origin.senderId,
                                origin.senderName);
    };
    hooks.requestArrived = [self] {
        if (self)
            self->m_connection->notePrintRequest(QTime::currentTime());
    };
    return hooks;
}

HomeState::~HomeState()
{
    dispose();
}

QString HomeState::samplePreviewSource() const
{
    return cardPreviewSource(m_printers->sampleGame());
}

bool HomeState::startsAtLogin() const
{
    return m_services.autostart && m_services.autostart->isEnabled();
}

void HomeState::setStartsAtLogin(bool on)
{
    AutostartEntry* entry = m_services.autostart;
    if (!entry || on == startsAtLogin())
        return;
    if (entry->setEnabled(on)) {
        Diagnostics::line(lcAutostart(), (on ? QStringLiteral("wrote ") : QStringLiteral("removed ")) + entry->path());
    } else {
        QString what = entry->path() + QLatin1Char(' ')
            + (on ? QStringLiteral("could not be written") : QStringLiteral("could not be removed"));
        if (on && !entry->problem().isEmpty())
            what = entry->problem();
        Diagnostics::line(lcAutostart(), what);
        m_services.notices->raise(NoticeColour::Red, QStringLiteral("Start when I log in: ") + what);
    }
    // Either way the switch shows what the entry now is.
    Q_EMIT startsAtLoginChanged();
}

void HomeState::start()
{
    if (m_started || !m_live)
        return;
    m_started = true;
    m_printers->loadPrinters();
    m_connection->createClient();
}

void HomeState::signOut()
{
    if (m_loggingOut || !m_live)
        return;
    m_loggingOut = true;
    // Nothing this screen raised may show over the login screen.
    m_services.notices->clear();
    m_connection->teardown();
    m_services.token->forget();
    m_services.preferences->erase(QStringLiteral("user"));
    // The view replaces this screen on loggedOut; never from inside the
    // click that asked for it.
    QMetaObject::invokeMethod(this, &HomeState::loggedOut, Qt::QueuedConnection);
}

void HomeState::signInAgain()
{
    signOut();
}

void HomeState::dispose()
{
    if (!m_live)
        return;
    m_live = false;
    if (m_loggingOut)
        m_services.notices->clear();
    // Said while the connection is still there, so the others take this
    // station's boards at once rather than in 75 s.
    m_stations->leave();
    m_stations->dispose();
    m_held->dispose();
    m_printers->dispose();
    m_connection->dispose();
    Q_EMIT isLiveChanged();
}
