// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/station_directory.h"

#include "core/json_text.h"
#include "core/log_categories.h"
#include "core/notice_queue.h"
#include "core/private_files.h"
#include "desk/card_dispatch.h"
#include "desk/card_ledger.h"
#include "desk/channel_intake.h"
#include "desk/channel_seal.h"
#include "desk/stall_watch.h"
#include "platform/preferences_store.h"
#include "realtime/realtime_client.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUuid>
#include <QSaveFile>

// Decides for each print request whether this station prints it or leaves it to another, going by
// what the stations tell each other over the channel. A request passes through route() and
// decide(), then leaves by the printHere signal or waits in m_pending under its key until a
// card-taken message, a deadline or a person ends the wait. Announcements fill m_heard, from which
// ownerOf() picks a board's station, refresh() makes the rows and writeRosterNow() the roster
// file. Nothing is sent before attach(), and end() is final.
StationDirectory::StationDirectory(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_timers(*m_services.timers)
{
    PreferencesStore& prefs = *m_services.preferences;
    // Whether the id is in the store already; if not, announce() stores it after the first message
    // that goes out.
    m_idKept = prefs.readText(StationIdKey).has_value();
    m_id = stationIdOf(prefs, false);
    // The random session and the start time tell two runs with the same id apart; onOwnIdHeard()
    // uses them to settle which one keeps it.
    m_session = QString::number(QRandomGenerator::global()->generate64(), 16);
    m_since = QDateTime::currentMSecsSinceEpoch();
    m_name = stationNameOf(prefs);
    m_printsEveryCard = prefs.readText(PrintsEveryCardKey).value_or(QString()) == QLatin1String("true");
    // Once another station was heard, in this run or an earlier one, onJoined() holds cards back
    // until the others have had time to answer.
    m_othersSeen = prefs.readText(OtherStationsSeenKey).has_value();
    if (CardDispatch* printers = m_services.printers) {
        connect(printers, &CardDispatch::selectedPrinterChanged, this, &StationDirectory::noteOwnChange);
        connect(printers, &CardDispatch::printerProblemChanged, this, &StationDirectory::noteOwnChange);
        connect(printers, &CardDispatch::printerConditionsChanged, this, &StationDirectory::noteOwnChange);
        connect(printers, &CardDispatch::routesChanged, this, [this] {
            noteOwnChange();
            Q_EMIT summaryChanged();
        });
    }
    // `print-station routes name` and the switch of another window write the
    // same file; the store says which of its keys another process changed.
    connect(&prefs, &PreferencesStore::changed, this, &StationDirectory::preferenceChangedElsewhere);
    if (m_services.stall)
        connect(m_services.stall, &StallWatch::stalled, this, &StationDirectory::onStall);
    writeRoster();
}

StationDirectory::~StationDirectory()
{
    end();
}

// The value is read from the store and compared with the one held, so a change that brings nothing
// new is neither signalled nor announced.
void StationDirectory::preferenceChangedElsewhere(const QString& key)
{
    if (key == StationNameKey) {
        const QString name = stationNameOf(*m_services.preferences);
        if (name == m_name)
            return;
        m_name = name;
        Q_EMIT stationNameChanged();
        noteOwnChange();
    } else if (key == PrintsEveryCardKey) {
        const bool on =
            m_services.preferences->readText(PrintsEveryCardKey).value_or(QString()) == QLatin1String("true");
        if (on == m_printsEveryCard)
            return;
        m_printsEveryCard = on;
        Q_EMIT printsEveryCardChanged();
        noteOwnChange();
    }
}

const BoardRoutes& StationDirectory::ownRoutes() const
{
    // Static, because the method returns a reference, which must stay valid when there is no
    // dispatch to take the routes from.
    static const BoardRoutes none;
    return m_services.printers ? m_services.printers->routes() : none;
}

void StationDirectory::setStationName(const QString& name)
{
    QString problem;
    const auto kept = acceptableStationName(name, &problem);
    if (!kept) {
        qCWarning(lcChannel).noquote() << (problem);
        Q_EMIT stationNameChanged(); // the field shows the name kept
        return;
    }
    // The store is compared as well: a name that is held here but not yet stored is still written
    // when someone sets it.
    if (*kept == m_name && m_services.preferences->readText(StationNameKey) == *kept)
        return;
    m_name = *kept;
    m_services.preferences->writeText(StationNameKey, m_name);
    Q_EMIT stationNameChanged();
    noteOwnChange();
}

void StationDirectory::setPrintsEveryCard(bool on)
{
    if (on == m_printsEveryCard)
        return;
    m_printsEveryCard = on;
    m_services.preferences->writeText(PrintsEveryCardKey, on ? QStringLiteral("true") : QStringLiteral("false"));
    Q_EMIT printsEveryCardChanged();
    noteOwnChange();
}

QString StationDirectory::summary() const
{
    if (m_printsEveryCard)
        return QStringLiteral("This station prints every card, whatever the other stations print.");
    const QString boards = ownRoutes().isEmpty() ? QString()
                                                 : QStringLiteral("This station prints boards ")
            + boardsForScreen(ownRoutes().allBoards()) + QStringLiteral(". ");
    // Named, so that a person can tell where a card of an unrouted board
    // comes out without knowing the stations' ids.
    const QString catchAllId = printerStationFor(QString());
    const QString catchAll = catchAllId == m_id
        ? QStringLiteral("Boards no other station prints come here.")
        : QStringLiteral("Boards no station prints go to %1.").arg(nameOf(catchAllId));
    return boards + catchAll;
}

void StationDirectory::attach(RealtimeClient& client, ChannelSubscription& channel)
{
    // Neither is owned. Later sends go to the client and channel given last, until end() clears
    // both.
    m_client = &client;
    m_channel = &channel;
    connect(&channel, &ChannelSubscription::subscriptionSucceeded, this, &StationDirectory::onJoined);
    const QString announcement = ChannelSubscription::clientEventName(StationStatusEventName);
    const QString taken = ChannelSubscription::clientEventName(CardTakenEventName);
    connect(&channel, &ChannelSubscription::eventReceived, this,
            [this, announcement, taken](const QString& event, const Json& data, const QString& sender) {
                if (event == announcement)
                    onAnnouncement(data, sender);
                else if (event == taken)
                    onTaken(data, sender);
            });
}

StationView StationDirectory::ownView() const
{
    return StationView{m_id, ownRoutes().allBoards(), 0};
}

QString StationDirectory::printerStationFor(const QString& boardText) const
{
    return ownerOf(boardText, {});
}

// Leaves out the excluded stations and lets stationForBoard() choose among the rest and this one.
// With `recentToo`, a station that went less than TakeoverMemoryMs ago counts as heard just now,
// so the answer is the station that had the board before it went. decide() asks both ways, and a
// difference shows a board taken over lately.
QString StationDirectory::ownerOf(const QString& boardText, const std::set<QString>& excluded, bool recentToo) const
{
    const qint64 now = m_timers.nowMs();
    std::vector<StationView> others;
    others.reserve(m_heard.size());
    for (const auto& [id, heard] : m_heard) {
        if (excluded.count(id))
            continue;
        const bool recent = recentToo && heard.wentAtMs >= 0 && now - heard.wentAtMs < TakeoverMemoryMs;
        others.push_back(StationView{id, heard.last.boards, recent ? now : heard.heardAtMs});
    }
    return stationForBoard(boardKeyOf(boardText), ownView(), m_printsEveryCard, others, now);
}

void StationDirectory::stamp(CardRequest& request)
{
    // A request that has a key keeps it, and its late mark too, so stamping twice changes nothing.
    if (!request.key.isEmpty())
        return;
    checkStall(); // a card taken first on waking still finds the stall
    const qint64 now = m_timers.nowMs();
    // Other stations name a card by its key in their messages and onTaken() looks it up by that
    // key, so the key is made from the text as it was received; the game's own JSON stands in only
    // when there is none.
    const QString text = request.origin.received.isEmpty() ? compactJson(request.game.toJson())
                                                            : request.origin.received;
    request.key = m_keys.next(text, now);
    if (now <= m_lateUntilMs)
        request.origin.late = true;
}

void StationDirectory::route(const CardRequest& incoming)
{
    // Before the settle timer is looked at: a stall found here starts that timer, and the card
    // then joins the queue instead of being decided on what was known before the stall.
    checkStall();
    CardRequest request = incoming;
    stamp(request);
    if (m_settleTimer != Timers::None) {
        // Filed now, as held: a station killed before the answers come finds
        // the card at its next start, as it does any card never sent.
        if (m_services.ledger)
            m_services.ledger->hold(request);
        m_waiting.push_back(std::move(request));
        return;
    }
    decide(std::move(request));
}

// Goes from the surest answer to the least sure: a card another station said it took is left to
// it, then one whose board belongs to another station is left there, then one of a board taken
// over lately waits for the former station, and what remains prints here.
void StationDirectory::decide(CardRequest request)
{
    const Game& game = request.game;
    // This station's own id is let through, so a card it took itself is not filed as left to
    // another.
    if (const auto by = takenBy(request.key); by && *by != m_id) {
        qCInfo(lcChannel).noquote() << QStringLiteral("Station %1 took %2 already").arg(nameOf(*by), game.name);
        if (m_services.ledger)
            m_services.ledger->leaveTo(request, nameOf(*by));
        return;
    }
    const QString owner = ownerOf(game.board, {});
    if (owner != m_id) {
        leaveCard(std::move(request), owner);
        return;
    }
    // Boards this station took over only lately: the station that had them
    // may still be there (a false "leaving", a long pause) and print it.
    const QString before = ownerOf(game.board, {}, true);
    if (before != m_id && !m_printsEveryCard) {
        qCInfo(lcChannel).noquote() << QStringLiteral("Waiting for station %1 to say whether it took %2")
                                           .arg(nameOf(before), game.name);
        if (m_services.ledger)
            m_services.ledger->hold(request);
        Pending pending;
        pending.request = std::move(request);
        pending.awaiting = before;
        // Here silence means print. In the waits that leaveCard() starts, silence from a live
        // station only makes the card doubtful.
        pending.printHereIfSilent = true;
        pending.arrivedMs = m_timers.nowMs();
        awaitWord(std::move(pending), TakeoverWaitMs);
        return;
    }
    takeHere(request);
}

// Only raises the signal. The other stations learn of the card when acknowledge() is called for
// it, not from here.
void StationDirectory::takeHere(const CardRequest& request)
{
    Q_EMIT printHere(request);
}

// Files the card under the other station's name and waits CardTakenWaitMs for its word. `excluded`
// carries the stations that failed this card before, so that a later choice does not come back to
// them.
void StationDirectory::leaveCard(CardRequest request, const QString& owner, std::set<QString> excluded,
                                 std::optional<qint64> arrivedMs)
{
    const QString name = nameOf(owner);
    qCInfo(lcChannel).noquote() << QStringLiteral("Left to station %1: %2 (board \"%3\")")
                                       .arg(name, request.game.name, request.game.board);
    if (m_services.ledger)
        m_services.ledger->leaveTo(request, name);
    Pending pending;
    pending.request = std::move(request);
    pending.awaiting = owner;
    // Passed on from station to station, a card keeps the time it came:
    // a station that joined since then never had it.
    pending.arrivedMs = arrivedMs.value_or(m_timers.nowMs());
    pending.excluded = std::move(excluded);
    awaitWord(std::move(pending), CardTakenWaitMs);
}

void StationDirectory::awaitWord(Pending pending, qint64 waitMs)
{
    // Copied first, because the move below takes the request, and its key with it.
    const QString key = pending.request.key;
    auto [it, fresh] = m_pending.insert_or_assign(key, std::move(pending));
    m_timers.cancel(it->second.deadline);
    // The timer captures the key rather than the entry: the entry may be erased before it fires,
    // and wordOverdue() then finds nothing and returns.
    it->second.deadline = m_timers.start(waitMs, [this, key] { wordOverdue(key); });
}

// Judges a station that kept silent about a card. If there is a reason to think it did not print,
// the card is decided again without it; if it is live, able to print and known to report its
// cards, the card only becomes doubtful, since printing here could make a second copy.
void StationDirectory::wordOverdue(const QString& key)
{
    // Cleared before the stall check, so that a deadline found set afterwards can only be a new
    // one.
    if (const auto fired = m_pending.find(key); fired != m_pending.end())
        fired->second.deadline = Timers::None;
    else
        return;
    checkStall(); // a stall found now moves every wait on
    // Looked up again: the stall check can run onStall(), which restarts waits and may lead to
    // cards being erased. If the entry has a deadline now, the later call decides.
    const auto it = m_pending.find(key);
    if (it == m_pending.end() || it->second.deadline != Timers::None)
        return;
    Pending& p = it->second;
    const auto heard = m_heard.find(p.awaiting);
    const qint64 now = m_timers.nowMs();
    // A station no longer in the list counts as gone, like one silent past the limit.
    const bool gone = heard == m_heard.end() || !isStationLive(heard->second.heardAtMs, now);
    // A card that came at 100 000 ms, to a station that joined at 103 000 ms, may never have
    // reached it; had the station joined at 95 000 ms, it was there to receive the card.
    const bool rejoined = !gone && heard->second.joinedAtMs > p.arrivedMs;
    if (rejoined && !p.printHereIfSilent) {
        // It may be back from standing still, with the card in its socket:
        // it decides that only after its own settling, so it has until then
        // and a little more to say it took it.
        const qint64 grace = heard->second.joinedAtMs + RejoinGraceMs;
        // The grace runs from the join, not from now, so a deadline that ends late in it adds only
        // the rest.
        if (now < grace) {
            const QString k = key;
            p.deadline = m_timers.start(grace - now, [this, k] { wordOverdue(k); });
            return;
        }
    }
    // saysTaken is set by the first card-taken message heard from a station. Until then its
    // silence tells nothing, and waiting longer would not help.
    const bool neverTakes = !gone && !heard->second.saysTaken;
    const bool cannotPrint = !gone && !printerReady(heard->second);
    if (p.printHereIfSilent || gone || rejoined || neverTakes || cannotPrint) {
        // Several reasons can hold at once; the first in this order is the one logged.
        const QString why = p.printHereIfSilent ? QStringLiteral("it did not say it took it")
            : gone                              ? QStringLiteral("it is gone")
            : rejoined                          ? QStringLiteral("it joined again since and missed it")
            : neverTakes                        ? QStringLiteral("it never says it takes cards")
                                                : QStringLiteral("its printer is not ready");
        qCWarning(lcChannel).noquote() << QStringLiteral("Station %1 did not take %2: %3")
                                              .arg(nameOf(p.awaiting), p.request.game.name, why);
        // Taken out and erased before deciding again: leaveCard() files a new wait under the same
        // key, and `p` must not be used once its entry is gone.
        Pending taken = std::move(p);
        m_pending.erase(it);
        // Each round leaves one station fewer to choose from, so a card cannot go back and forth
        // between two silent ones.
        taken.excluded.insert(taken.awaiting);
        redecide(std::move(taken));
        return;
    }
    markDoubtful(p);
}

void StationDirectory::redecide(Pending pending)
{
    // Read before the request is moved on. A card left to the next station starts without doubt,
    // so the signal is due whichever way the decision goes.
    const bool wasDoubtful = pending.doubtful;
    const QString owner = ownerOf(pending.request.game.board, pending.excluded);
    if (owner == m_id) {
        qCInfo(lcChannel).noquote() << QStringLiteral("Printing here: %1").arg(pending.request.game.name);
        takeHere(pending.request);
    } else {
        leaveCard(std::move(pending.request), owner, std::move(pending.excluded), pending.arrivedMs);
    }
    if (wasDoubtful)
        Q_EMIT doubtfulChanged();
}

void StationDirectory::markDoubtful(Pending& pending)
{
    if (pending.doubtful)
        return;
    // The entry stays in m_pending without a deadline. It ends when some station says it took the
    // card, when the awaited one goes or joins again without taking it, or when a person prints or
    // dismisses it.
    pending.doubtful = true;
    const QString text = QStringLiteral("Left to station %1, which has not said it printed it")
                             .arg(nameOf(pending.awaiting));
    qCWarning(lcChannel).noquote() << QStringLiteral("%1 may not have printed: %2").arg(pending.request.game.name, text);
    if (m_services.ledger)
        m_services.ledger->doubt(pending.request, text);
    Q_EMIT doubtfulChanged();
}

void StationDirectory::reconsider(const QString& stationId)
{
    // A station that went or joined again answers for its doubtful cards now;
    // its cards still within their wait are looked at when the wait ends.
    std::vector<QString> keys;
    // The keys are collected first, because wordOverdue() below can erase entries and add new
    // ones, which would upset a loop over m_pending itself.
    for (const auto& [key, p] : m_pending)
        if (p.awaiting == stationId && p.doubtful)
            keys.push_back(key);
    const auto heard = m_heard.find(stationId);
    const bool live = heard != m_heard.end() && isStationLive(heard->second.heardAtMs, m_timers.nowMs());
    for (const QString& key : keys) {
        if (live) {
            // Joined again: it says whether it has them once it has settled.
            Pending& p = m_pending[key];
            m_timers.cancel(p.deadline); // a second join starts the wait afresh
            p.deadline = m_timers.start(RejoinGraceMs, [this, key] { wordOverdue(key); });
        } else {
            // The station is gone, so this call finds no reason to wait and decides the card again
            // at once.
            wordOverdue(key);
        }
    }
}

int StationDirectory::doubtfulCount() const
{
    return int(std::count_if(m_pending.begin(), m_pending.end(), [](const auto& p) { return p.second.doubtful; }));
}

QStringList StationDirectory::doubtfulGames() const
{
    QStringList games;
    for (const auto& [key, p] : m_pending)
        if (p.doubtful)
            games << p.request.game.name;
    return games;
}

// Covers only doubtful cards; those still within their wait stay with the station they were left
// to. All are taken out of m_pending before the first signal, so a listener that calls back in
// finds none of them still waiting.
void StationDirectory::printDoubtfulHere()
{
    std::vector<CardRequest> cards;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.doubtful) {
            m_timers.cancel(it->second.deadline);
            cards.push_back(std::move(it->second.request));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    if (cards.empty())
        return;
    qCInfo(lcChannel).noquote() << QStringLiteral("Printing here %1 card(s) that may not have printed").arg(cards.size());
    for (const CardRequest& card : cards)
        takeHere(card);
    Q_EMIT doubtfulChanged();
}

// Prints a card still within its wait as well as a doubtful one. False means no waiting card has
// this ledger entry, for instance because the other station has just said it took it.
bool StationDirectory::printWaitingCardHere(quint64 entry)
{
    if (entry == 0)
        return false;
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [entry](const auto& pending) { return pending.second.request.entry == entry; });
    if (it == m_pending.end())
        return false;
    m_timers.cancel(it->second.deadline);
    const bool wasDoubtful = it->second.doubtful;
    const CardRequest card = std::move(it->second.request);
    m_pending.erase(it);
    qCInfo(lcChannel).noquote() << QStringLiteral("Printing here a card left to another station, as asked");
    takeHere(card);
    if (wasDoubtful)
        Q_EMIT doubtfulChanged();
    return true;
}

// The doubtful cards are closed in the ledger as discarded and nothing is printed. A card-taken
// message that comes later is still remembered, but finds no waiting card.
void StationDirectory::dismissDoubtful()
{
    int dismissed = 0;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.doubtful) {
            m_timers.cancel(it->second.deadline);
            if (m_services.ledger)
                m_services.ledger->close(it->second.request, PrintRecord::Outcome::Discarded,
                                         QStringLiteral("Let be by a person: it may not have printed"));
            it = m_pending.erase(it);
            ++dismissed;
        } else {
            ++it;
        }
    }
    if (dismissed) {
        qCInfo(lcChannel).noquote() << QStringLiteral("%1 card(s) that may not have printed were let be").arg(dismissed);
        Q_EMIT doubtfulChanged();
    }
}

// A station that reports no printers passes as ready: without word of a problem there is no reason
// to take its cards back.
bool StationDirectory::printerReady(const Heard& station) const
{
    // What it announces first is the printer of the boards no route names.
    return station.last.printers.empty() || station.last.printers.front().ready;
}

QString StationDirectory::nameOf(const QString& stationId) const
{
    if (stationId == m_id)
        return m_name;
    const auto it = m_heard.find(stationId);
    // The id stands in for the name of a station that is not, or no longer, in the list.
    return it != m_heard.end() ? it->second.last.name : stationId;
}

// Keeps who took which card in m_takenBy, and the keys by time in m_takenOrder, so the oldest can
// be dropped from the front. Both must change together, or a key would stay in the map for good.
void StationDirectory::rememberTaken(const QString& key, const QString& station)
{
    const qint64 now = m_timers.nowMs();
    while (!m_takenOrder.empty()
           && (now - m_takenOrder.front().first > CardKeys::RememberMs || m_takenOrder.size() >= CardKeys::MaxRemembered)) {
        m_takenBy.erase(m_takenOrder.front().second);
        m_takenOrder.pop_front();
    }
    // Only a new key joins the queue. A second report of a known card changes its station, but the
    // key keeps its first time and so is not remembered any longer for it.
    if (m_takenBy.insert_or_assign(key, station).second)
        m_takenOrder.emplace_back(now, key);
}

std::optional<QString> StationDirectory::takenBy(const QString& key) const
{
    // Reading drops nothing: a key past its time still answers until rememberTaken() next clears
    // the front of the queue.
    const auto it = m_takenBy.find(key);
    return it == m_takenBy.end() ? std::nullopt : std::optional<QString>(it->second);
}

// Called once a card is this station's, to tell the others. Keys gather in m_outbox and go out
// together, with at least CardTakenCoalesceMs between messages.
void StationDirectory::acknowledge(const CardRequest& request)
{
    if (request.key.isEmpty() || m_ended)
        return;
    if (takenBy(request.key) == m_id)
        return; // said already (a held card sent later)
    // Recorded before anything is sent, so that a second call for the same card stops at the check
    // above.
    rememberTaken(request.key, m_id);
    m_outbox << request.key;
    if (m_outboxTimer != Timers::None)
        return;
    // Were the spacing 500 ms, a last message at 10 000 and a call at 10 200 would give a wait of
    // 300; after a longer pause the wait is 0.
    const qint64 wait = std::max<qint64>(0, m_lastTakenSentMs + CardTakenCoalesceMs - m_timers.nowMs());
    m_outboxTimer = m_timers.start(wait, [this] {
        m_outboxTimer = Timers::None;
        sendTaken();
    });
}

void StationDirectory::sendTaken()
{
    if (m_outbox.isEmpty())
        return;
    if (!m_client || !m_channel) {
        m_outbox.clear(); // no one to tell: the others took these cards back
        return;
    }
    CardsTaken taken;
    taken.station = m_id;
    // One message carries at most MaxCardsPerTaken keys, oldest first. Were that 20, then 45 keys
    // would go as 20, 20 and 5, each batch a coalescing time after the one before.
    taken.cards = m_outbox.mid(0, MaxCardsPerTaken);
    m_outbox = m_outbox.mid(taken.cards.size());
    send(CardTakenEventName, taken.toJson());
    m_lastTakenSentMs = m_timers.nowMs();
    if (!m_outbox.isEmpty())
        m_outboxTimer = m_timers.start(CardTakenCoalesceMs, [this] {
            m_outboxTimer = Timers::None;
            sendTaken();
        });
}

bool StationDirectory::fromThisAccount(const QString& senderId, const char* what)
{
    // An empty sender is refused even if this station's own user id were empty too.
    if (!senderId.isEmpty() && senderId == m_services.userId)
        return true;
    qCWarning(lcChannel).noquote() << QStringLiteral("%1 ignored: sent by user %2, not by this account")
                                          .arg(QLatin1String(what),
                                               senderId.isEmpty() ? QStringLiteral("(unknown)") : senderId.left(40));
    return false;
}

// The one way out for both kinds of message, so each is sealed, when there is a seal, just before
// it goes. False means it was not sent, which announce() relies on.
bool StationDirectory::send(const QString& event, Json data)
{
    if (!m_client || !m_channel)
        return false;
    if (m_services.seal)
        data = m_services.seal->seal(event, std::move(data));
    return m_client->trigger(*m_channel, event, data);
}

// Without a seal every message passes. With one, only an accepted verdict does, and a refusal is
// logged only when the seal gives a line for it.
bool StationDirectory::sealedForUs(const QString& event, const Json& data)
{
    if (!m_services.seal)
        return true;
    const ChannelSeal::Verdict verdict = m_services.seal->open(event, data);
    if (verdict == ChannelSeal::Verdict::Accepted)
        return true;
    if (const auto line = m_services.seal->refusalLine(verdict, m_timers.nowMs()))
        qCWarning(lcChannel).noquote() << (*line);
    return false;
}

// The message must pass the account, the rate, its own form and the seal, in that order, before
// anything in it is kept. A card it names then stops waiting here, whichever station it had been
// left to.
void StationDirectory::onTaken(const Json& data, const QString& senderId)
{
    checkStall();
    if (!fromThisAccount(senderId, "Card taken"))
        return;
    if (!withinIncomingRate()) {
        // The flag is cleared when a new second begins, so a flood costs one log line a second at
        // most, shared with the announcements.
        if (!std::exchange(m_toldRate, true))
            qCWarning(lcChannel).noquote() << QStringLiteral("Station messages ignored: too many in one second");
        return;
    }
    QString problem;
    const std::optional<CardsTaken> taken = CardsTaken::fromJson(data, &problem);
    if (!taken) {
        qCWarning(lcChannel).noquote() << QStringLiteral("Card taken ignored: ") + problem;
        return;
    }
    if (!sealedForUs(CardTakenEventName, data))
        return;
    if (taken->station == m_id)
        return; // this station's own word from a copy of it: its announcements sort that out
    if (const auto heard = m_heard.find(taken->station); heard != m_heard.end())
        heard->second.saysTaken = true;
    bool doubtChanged = false;
    for (const QString& key : taken->cards) {
        // Remembered even when no such card waits here: the word can come before the request
        // itself, and decide() then finds it taken.
        rememberTaken(key, taken->station);
        const auto it = m_pending.find(key);
        if (it == m_pending.end())
            continue;
        Pending& p = it->second;
        m_timers.cancel(p.deadline);
        // Filed as that station's, whoever it was left to.
        if (m_services.ledger && (p.printHereIfSilent || p.doubtful || p.awaiting != taken->station))
            m_services.ledger->leaveTo(p.request, nameOf(taken->station));
        // Read before the erase, which ends the life of `p`.
        doubtChanged = doubtChanged || p.doubtful;
        m_pending.erase(it);
    }
    if (doubtChanged)
        Q_EMIT doubtfulChanged();
}

// May restart waits and erase pending cards before it returns, so callers must look up again
// whatever they had found in m_pending.
void StationDirectory::checkStall()
{
    if (m_services.stall)
        m_services.stall->check(); // `stalled` reaches onStall first
}

// Makes up for a time this station stood still. It moves the times kept about others forward,
// restarts the running waits, holds new cards until the others have had time to speak, and
// announces itself as joined so that they answer.
void StationDirectory::onStall(const Stall& stall)
{
    if (m_ended)
        return;
    const qint64 now = m_timers.nowMs();
    const qint64 seconds = (stall.to.toMSecsSinceEpoch() - stall.from.toMSecsSinceEpoch()) / 1000;
    qCWarning(lcChannel).noquote() << QStringLiteral("This station stood still for %1 s (%2): what arrived meanwhile "
                                                     "waits for the other stations' word")
                                          .arg(seconds)
                                          .arg(stall.reason);
    Q_EMIT gapFound(stall.from, stall.to, stall.reason);
    // Their silence while this station stood still was its own: the clock
    // their ages are told on moves on by what it missed.
    const qint64 stoodFrom = now - stall.ownClockMs;
    // With now at 100 000 and 40 000 stood on the own clock, the stop began at 60 000. A station
    // heard at 50 000, live by then, moves to 90 000 and is 10 s old instead of 50 s. One already
    // gone at 60 000 keeps its time. A suspend the clock did not count moves nothing, and no time
    // passes now.
    for (auto& [id, heard] : m_heard) {
        if (isStationLive(heard.heardAtMs, stoodFrom))
            heard.heardAtMs = std::min(now, heard.heardAtMs + stall.ownClockMs);
        if (heard.wentAtMs >= 0)
            heard.wentAtMs = std::min(now, heard.wentAtMs + stall.ownClockMs);
        if (heard.joinedAtMs >= 0)
            heard.joinedAtMs = std::min(now, heard.joinedAtMs + stall.ownClockMs);
    }
    // Every wait still running is a wait on the others' word, which is
    // still on its way in the socket.
    for (auto& [key, p] : m_pending) {
        // Moved by the same amount as the join times above, so that wordOverdue() still sees
        // correctly which of the two came first.
        p.arrivedMs = std::min(now, p.arrivedMs + stall.ownClockMs);
        if (p.doubtful)
            continue;
        m_timers.cancel(p.deadline);
        const QString k = key;
        p.deadline = m_timers.start(StallSettleMs, [this, k] { wordOverdue(k); });
    }
    // What the socket kept comes in now, in one burst: late, and decided
    // only once the others have said what they printed meanwhile.
    m_lateUntilMs = now + LateAfterStallMs;
    // A settling already under way starts afresh, so that the full time is given after the latest
    // stall.
    m_timers.cancel(m_settleTimer);
    m_settleTimer = m_timers.start(StallSettleMs, [this] {
        m_settleTimer = Timers::None;
        settled();
    });
    // Listeners answer a join even from a station they know, so this brings back fresh word from
    // the others.
    announce(AnnouncementReason::Joined);
    refresh();
}

void StationDirectory::onJoined()
{
    // A station that never heard another has no one to wait for and decides its cards at once.
    // Otherwise cards that come after the join queue up in route() while this timer runs.
    if (m_othersSeen) {
        m_timers.cancel(m_settleTimer);
        m_settleTimer = m_timers.start(StationSettleMs, [this] {
            m_settleTimer = Timers::None;
            settled();
        });
    }
    announce(AnnouncementReason::Joined);
}

void StationDirectory::settled()
{
    // Taken out whole before deciding, in the order the cards came. The callers clear the settle
    // timer first, so a card routed from here on is decided rather than queued again.
    std::deque<CardRequest> waiting;
    waiting.swap(m_waiting);
    for (CardRequest& request : waiting)
        decide(std::move(request));
}

// Counts announcements and card-taken messages together, in windows of one second. With a window
// begun at 5000 ms, a message at 5999 still counts in it, and one at 6000 opens the next with a
// count of 1.
bool StationDirectory::withinIncomingRate()
{
    const qint64 now = m_timers.nowMs();
    if (now - m_rateWindowStartMs >= 1000) {
        m_rateWindowStartMs = now;
        m_rateCount = 0;
        m_toldRate = false;
    }
    // Every station of an account announcing at once stays well within this.
    return ++m_rateCount <= 2 * MaxOtherStations;
}

// Checks the message as onTaken() does, then updates the sender's entry in m_heard and passes the
// news on: an answer if the sender needs one, new rows, the roster, and a fresh look at the
// doubtful cards left to it.
void StationDirectory::onAnnouncement(const Json& data, const QString& senderId)
{
    checkStall();
    if (!fromThisAccount(senderId, "Station status"))
        return;
    if (!withinIncomingRate()) {
        if (!std::exchange(m_toldRate, true))
            qCWarning(lcChannel).noquote() << (QStringLiteral("Station status ignored: too many in one second"));
        return;
    }
    QString problem;
    std::optional<StationAnnouncement> heard = StationAnnouncement::fromJson(data, &problem);
    if (!heard) {
        qCWarning(lcChannel).noquote() << (QStringLiteral("Station status ignored: ") + problem);
        return;
    }
    if (!sealedForUs(StationStatusEventName, data))
        return;
    if (heard->id == m_id) {
        onOwnIdHeard(*heard);
        return;
    }
    const qint64 now = m_timers.nowMs();
    auto it = m_heard.find(heard->id);
    if (it == m_heard.end() && int(m_heard.size()) >= MaxOtherStations) {
        // Room is made from the stations long gone first.
        auto oldest = m_heard.begin();
        for (auto i = m_heard.begin(); i != m_heard.end(); ++i)
            if (i->second.heardAtMs < oldest->second.heardAtMs)
                oldest = i;
        // If even the one heard longest ago is live, all of them are, and the newcomer is turned
        // away rather than a working station forgotten.
        if (isStationLive(oldest->second.heardAtMs, now)) {
            qCWarning(lcChannel).noquote() << (QStringLiteral("Station status ignored: more than %1 stations").arg(MaxOtherStations));
            return;
        }
        m_heard.erase(oldest);
    }
    // A station coming back after it was gone counts as unknown, so it is logged and answered like
    // a new one.
    const bool known = it != m_heard.end() && isStationLive(it->second.heardAtMs, now);
    if (!std::exchange(m_othersSeen, true))
        m_services.preferences->writeText(OtherStationsSeenKey, QStringLiteral("true"));
    const AnnouncementReason reason = heard->reason;
    Heard& entry = m_heard[heard->id];
    // Compared before the entry is overwritten, and the reason was copied above because the move
    // empties the announcement.
    const bool changed = !known || !entry.last.sameStateAs(*heard);
    entry.last = std::move(*heard);
    entry.heardAtMs = now;
    entry.heardAt = QDateTime::currentDateTimeUtc();
    if (reason == AnnouncementReason::Joined)
        entry.joinedAtMs = now;
    if (reason == AnnouncementReason::Leaving) {
        // Gone now rather than in 75 s: its boards fall to the others at once.
        entry.heardAtMs = now - stationTiming().goneAfterMs;
        // The wall time goes back as well: the roster file gives it as the last time heard, and
        // its readers should find the station gone too.
        entry.heardAt = entry.heardAt.addMSecs(-stationTiming().goneAfterMs);
        // Lets ownerOf() remember for a while whose boards these were, so that decide() asks this
        // station before printing its cards here.
        entry.wentAtMs = now;
        qCInfo(lcChannel).noquote() << (QStringLiteral("Station %1 left").arg(entry.last.name));
    } else if (changed) {
        qCInfo(lcChannel).noquote() << (QStringLiteral("Station %1 (%2): boards %3").arg(entry.last.name, entry.last.id, entry.last.boards.text()));
    }
    // The exchange ends by itself. A joins, and B answers; B is new to A, so A answers; B knows A
    // by then and an answer is no join, so B stays quiet.
    if (reason != AnnouncementReason::Leaving && (!known || reason == AnnouncementReason::Joined))
        scheduleAnswer();
    const QString id = entry.last.id;
    refresh();
    writeRoster();
    if (changed || reason == AnnouncementReason::Leaving)
        Q_EMIT summaryChanged();
    // What was left to it and is still in doubt: it went, or it is back and
    // says within the usual wait whether it has them.
    if (reason == AnnouncementReason::Leaving || reason == AnnouncementReason::Joined)
        reconsider(id);
}

// Settles two runs that use one id. The same session is this run's own message and is ignored.
// Otherwise the run that started later gives way, and the earlier one makes itself heard again.
void StationDirectory::onOwnIdHeard(const StationAnnouncement& heard)
{
    if (heard.session == m_session)
        return;
    // Two runs with one id are copies of one disk (or someone imitating this
    // station): the later run takes a new id, so each prints its own cards.
    const bool theyCameFirst = !heard.session.isEmpty() && heard.since > 0
        && (heard.since < m_since || (heard.since == m_since && heard.session < m_session));
    // If the other run began at 1000 and this one at 2000, this one changes, while the other,
    // making the same comparison, keeps the id. Equal starts are settled by the session text, so
    // both sides agree. Without a session or a start time, a message cannot displace this station.
    if (theyCameFirst) {
        changeId(QStringLiteral("station %1 uses it too and was there first (a copied disk?)").arg(heard.name));
        return;
    }
    const qint64 now = m_timers.nowMs();
    // Logged once a minute at most, as such messages may keep coming.
    if (now - m_lastOwnIdLineMs >= 60'000) {
        m_lastOwnIdLineMs = now;
        qCWarning(lcChannel).noquote()
            << (heard.reason == AnnouncementReason::Leaving
                    ? QStringLiteral("A message in this station's name said it leaves; it does not, and says so")
                    : QStringLiteral("Station %1 uses this station's id (a copied disk?): it takes a new one, "
                                     "this station keeps its own")
                          .arg(heard.name));
    }
    // The others hear at once that this station is here, whatever was said
    // in its name.
    m_lastAnswerMs = -StationAnswerSpacingMs;
    // With the last answer set back to minus the spacing, the wait comes to 0, unless an answer is
    // due already and keeps its own time.
    scheduleAnswer();
}

// Sends no farewell for the old id: the other run goes on using it, and listeners would take that
// one for gone and share out its boards.
void StationDirectory::changeId(const QString& why)
{
    const QString old = m_id;
    m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_services.preferences->writeText(StationIdKey, m_id);
    m_idKept = true;
    qCWarning(lcChannel).noquote() << QStringLiteral("This station's id %1 is in use: %2. This station now uses %3")
                                          .arg(old, why, m_id);
    Q_EMIT stationIdChanged();
    Q_EMIT summaryChanged();
    announce(AnnouncementReason::Joined);
}

StationAnnouncement StationDirectory::ownAnnouncement(AnnouncementReason reason) const
{
    StationAnnouncement a;
    a.id = m_id;
    a.name = m_name;
    a.boards = ownRoutes().allBoards();
    if (CardDispatch* printers = m_services.printers) {
        // Each route's printer, then the chosen one, which prints the boards
        // no route names: each once, as many as an announcement may carry.
        QStringList urls;
        // The order of the routes is kept, and a printer that serves several routes is listed
        // once; when there are too many, the first ones are told.
        for (const BoardRoute& route : printers->routes().routes()) {
            if (!urls.contains(route.printerUrl))
                urls << route.printerUrl;
        }
        const auto& chosen = printers->selectedPrinter();
        for (const QString& url : std::as_const(urls)) {
            if (int(a.printers.size()) == MaxStationPrinters)
                break;
            if (chosen && chosen->url == url)
                continue; // told below, as the chosen printer
            PrinterReport report;
            // The address serves as the name until a known printer with that address supplies a
            // better one.
            report.name = url;
            for (const PrinterInfo& p : printers->printers()) {
                if (p.url == url)
                    report.name = p.name;
            }
            report.problem = printers->problemOf(url);
            report.ready = report.problem.isEmpty();
            a.printers.push_back(report);
        }
        if (int(a.printers.size()) < MaxStationPrinters) {
            PrinterReport report;
            report.name = printers->selectedPrinterName();
            // Having no chosen printer is reported too, as not ready. That lets the others take
            // back a card left here instead of holding it in doubt.
            report.ready = printers->hasSelectedPrinter() && printers->printerReady();
            report.problem = report.ready        ? QString()
                : printers->hasSelectedPrinter() ? printers->printerProblem()
                                                 : QStringLiteral("No printer chosen");
            // Put in front because printerReady(), at the station that hears this, judges by the
            // first printer alone.
            a.printers.insert(a.printers.begin(), report);
        }
    }
    a.version = m_services.version;
    a.printsEveryCard = m_printsEveryCard;
    a.reason = reason;
    a.session = m_session;
    a.since = m_since;
    return a;
}

void StationDirectory::announce(AnnouncementReason reason)
{
    if (!m_client || !m_channel)
        return;
    const StationAnnouncement own = ownAnnouncement(reason);
    // After a failed send, m_lastSent still holds what last went out, so noteOwnChange() goes on
    // seeing the difference.
    if (!send(StationStatusEventName, own.toJson()))
        return;
    m_lastSent = own;
    // Kept from the first time the others may have heard it.
    if (!std::exchange(m_idKept, true))
        m_services.preferences->writeText(StationIdKey, m_id);
    if (reason == AnnouncementReason::Answer)
        m_lastAnswerMs = m_timers.nowMs();
    // Any announcement pushes the next periodic one back by a full period, so a station that has
    // just spoken does not repeat itself. After a farewell none is planned.
    if (reason != AnnouncementReason::Leaving)
        armPeriodic();
}

// A one-shot timer: the chain goes on because the announcement it makes arms it again, and it
// starts from a successful announce(), such as the one after a join.
void StationDirectory::armPeriodic()
{
    m_timers.cancel(m_periodic);
    m_periodic = m_timers.start(stationTiming().announceEveryMs, [this] {
        m_periodic = Timers::None;
        announce(AnnouncementReason::Periodic);
    });
}

void StationDirectory::noteOwnChange()
{
    Q_EMIT summaryChanged();
    writeRoster();
    // Changes made while a timer runs are covered by the announcement it makes, which reads the
    // state when it fires.
    if (m_changeTimer != Timers::None || (m_lastSent && m_lastSent->sameStateAs(ownAnnouncement({}))))
        return;
    m_changeTimer = m_timers.start(StationChangeCoalesceMs, [this] {
        m_changeTimer = Timers::None;
        // Compared again when the time is up: a switch turned on and back off within it leaves
        // nothing to tell.
        if (!m_lastSent || !m_lastSent->sameStateAs(ownAnnouncement({})))
            announce(AnnouncementReason::Changed);
    });
}

// Stations that join together share one answer. With the last answer at 20 000 ms and a spacing
// of, say, 3000, a request at 21 000 is answered after 2000.
void StationDirectory::scheduleAnswer()
{
    if (m_answerTimer != Timers::None)
        return;
    const qint64 wait = std::max<qint64>(0, m_lastAnswerMs + StationAnswerSpacingMs - m_timers.nowMs());
    m_answerTimer = m_timers.start(wait, [this] {
        m_answerTimer = Timers::None;
        announce(AnnouncementReason::Answer);
    });
}

void StationDirectory::tick()
{
    m_tickTimer = Timers::None;
    refresh();
}

// Rebuilds the rows from m_heard, finds the stations that fell silent since the last pass, and
// plans the next pass. Going is found by comparison with the old rows, so the search must come
// before the model is updated.
void StationDirectory::refresh()
{
    const qint64 now = m_timers.nowMs();
    std::vector<OtherStationsModel::Row> rows;
    // When onStall() called this, the watch has already moved its marks and finds no second gap,
    // so the two do not call each other without end.
    checkStall();
    bool someoneWentNow = false;
    std::vector<QString> wentNow;
    for (auto& [id, heard] : m_heard) {
        const qint64 age = now - heard.heardAtMs;
        const bool gone = !isStationLive(heard.heardAtMs, now);
        // Said once, the moment it goes; the rows of the model keep saying it.
        if (gone) {
            const QString& stationId = id; // a lambda may not name a structured binding (clang)
            const auto before = std::find_if(m_model.rows().begin(), m_model.rows().end(),
                                             [&](const OtherStationsModel::Row& r) { return r.id == stationId; });
            // True only on the pass where the row turns from live to gone; from then on the old
            // row says gone and nothing is logged again.
            if (before != m_model.rows().end() && !before->gone) {
                someoneWentNow = true;
                qCWarning(lcChannel).noquote() << (QStringLiteral("Station %1 not heard for %2 s: its boards go to the catch-all")
                                      .arg(heard.last.name)
                                      .arg(age / 1000));
                heard.wentAtMs = now;
                wentNow.push_back(id);
            }
        }
        rows.push_back({id, heard.last.name, otherStationLine(heard.last, age), gone});
    }
    // Live stations first, then by name.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.gone != b.gone ? !a.gone : a.name.localeAwareCompare(b.name) < 0;
    });
    m_model.update(std::move(rows));
    if (someoneWentNow)
        Q_EMIT summaryChanged();
    // After the model has the new rows: reconsider() can lead back here through a stall check, and
    // the same station would otherwise be reported twice.
    for (const QString& id : wentNow)
        reconsider(id);
    // With no one heard there are no ages to move on and no timer runs; the next announcement
    // comes through here and starts it.
    if (m_ended || m_heard.empty())
        return;
    // The ages move on every few seconds, and a station's going exactly on
    // time: redrawing the list every second would cost an idle station CPU.
    qint64 next = StationLinesRefreshMs;
    // With a limit of 75 s, a station last heard 73 s ago brings the next pass to within 2 s, so
    // its going is noticed on time.
    for (const auto& [id, heard] : m_heard)
        if (isStationLive(heard.heardAtMs, now))
            next = std::min(next, heard.heardAtMs + stationTiming().goneAfterMs - now);
    m_timers.cancel(m_tickTimer);
    // At least 1 ms, should a station stand exactly at its limit and the difference come to 0.
    m_tickTimer = m_timers.start(std::max<qint64>(next, 1), [this] { tick(); });
}

void StationDirectory::writeRoster()
{
    if (m_services.rosterFile.isEmpty() || m_rosterTimer != Timers::None)
        return; // a write is due already, and takes what is known by then
    // A negative time means nothing has been written yet, and the first write goes at once. Later
    // ones keep RosterWriteSpacingMs apart, and changes in between share the write that is due.
    const qint64 wait = m_rosterWrittenAtMs < 0 ? 0 : m_rosterWrittenAtMs + RosterWriteSpacingMs - m_timers.nowMs();
    if (wait <= 0) {
        writeRosterNow();
        return;
    }
    m_rosterTimer = m_timers.start(wait, [this] {
        m_rosterTimer = Timers::None;
        writeRosterNow();
    });
}

void StationDirectory::writeRosterNow()
{
    if (m_services.rosterFile.isEmpty())
        return;
    Json doc = Json::object();
    const StationAnnouncement own = ownAnnouncement(AnnouncementReason::Periodic);
    doc["station"] = own.toJson();
    // The reason belongs to a message, not to a station's state, so the file leaves it out for
    // this station and the others.
    doc["station"].erase("reason");
    Json list = Json::array();
    for (const auto& [id, heard] : m_heard) {
        Json s = heard.last.toJson();
        s.erase("reason");
        // Wall time, so that a reader in another process can say how long ago.
        s["last_heard"] = heard.heardAt.toString(Qt::ISODateWithMs).toStdString();
        list.push_back(std::move(s));
    }
    doc["others"] = std::move(list);
    // The reader judges "gone" by this run's silence, not by its own default.
    doc["gone_after_s"] = stationTiming().goneAfterMs / 1000;
    const std::string text = compactJsonUtf8(doc);
    // The same text is not written twice, which spares the disk when nothing in it has changed.
    if (text == m_rosterWritten)
        return;
    QString error;
    if (!makePrivateFile(m_services.rosterFile, &error))
        return;
    QSaveFile out(m_services.rosterFile);
    if (!out.open(QIODevice::WriteOnly))
        return;
    // Set on the new file before any text goes into it, so the text is readable by the owner alone
    // from the start.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(text.data(), qint64(text.size()));
    // QSaveFile replaces the old file only here, so another process reads either the old roster or
    // the whole new one.
    if (!out.commit())
        return;
    // Noted only after the file is in place: a write that failed is tried again at the next call,
    // even with the same text.
    m_rosterWritten = text;
    m_rosterWrittenAtMs = m_timers.nowMs();
}

// Must come before end(), which lets go of the client and channel and leaves no way to send a
// farewell.
void StationDirectory::leave()
{
    if (m_ended)
        return;
    announce(AnnouncementReason::Leaving);
}

void StationDirectory::end()
{
    // Set before the signals below, so a listener that calls acknowledge() in reply sends nothing
    // more. It also makes the destructor's call harmless after an earlier one.
    if (std::exchange(m_ended, true))
        return;
    // Nothing heard or changed from now on moves this station: it neither
    // announces nor writes the roster again.
    if (m_services.printers)
        disconnect(m_services.printers, nullptr, this, nullptr);
    disconnect(m_services.preferences, nullptr, this, nullptr);
    if (m_channel)
        disconnect(m_channel, nullptr, this, nullptr);
    // The deadlines of pending cards are not among these; they are kept in the entries and
    // cancelled with them below.
    for (Timers::Id* id :
         {&m_periodic, &m_changeTimer, &m_answerTimer, &m_settleTimer, &m_tickTimer, &m_rosterTimer, &m_outboxTimer}) {
        m_timers.cancel(*id);
        *id = Timers::None;
    }
    // Cards that waited for the others' answers go the way of every card
    // not yet sent when the session ends (filed, never lost).
    std::deque<CardRequest> waiting;
    waiting.swap(m_waiting);
    for (const CardRequest& request : waiting)
        Q_EMIT printHere(request);
    // Cards waiting for another station's word keep their entries: "For"
    // that station, or maybe not printed.
    // A card held for a station that took its boards over goes on here.
    for (auto& [key, p] : m_pending) {
        m_timers.cancel(p.deadline);
        if (p.printHereIfSilent)
            Q_EMIT printHere(p.request);
    }
    // Counted before the entries are cleared, since afterwards there is nothing to tell whether
    // the doubtful list changed.
    const bool hadDoubts = doubtfulCount() > 0;
    m_pending.clear();
    if (hadDoubts)
        Q_EMIT doubtfulChanged();
    // The roster describes a running station, so it goes when the station ends; with the roster
    // timer cancelled, nothing writes it again.
    if (!m_services.rosterFile.isEmpty())
        QFile::remove(m_services.rosterFile);
    m_client = nullptr;
    m_channel = nullptr;
}
