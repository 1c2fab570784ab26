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
#include "platform/preferences_store.h"
#include "realtime/realtime_client.h"

#include <QFile>
#include <QSaveFile>

StationDirectory::StationDirectory(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_timers(*m_services.timers)
{
    PreferencesStore& prefs = *m_services.preferences;
    m_idKept = prefs.readText(StationIdKey).has_value();
    m_id = stationIdOf(prefs, false);
    m_name = stationNameOf(prefs);
    m_printsEveryCard = prefs.readText(PrintsEveryCardKey).value_or(QString()) == QLatin1String("true");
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
    writeRoster();
}

StationDirectory::~StationDirectory()
{
    end();
}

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
    const QString catchAll = printerStationFor(QString()) == m_id
        ? QStringLiteral("Boards no other station prints come here.")
        : QStringLiteral("Boards no station prints go to the station with the smallest id.");
    return boards + catchAll;
}

void StationDirectory::attach(RealtimeClient& client, ChannelSubscription& channel)
{
    m_client = &client;
    m_channel = &channel;
    connect(&channel, &ChannelSubscription::subscriptionSucceeded, this, &StationDirectory::onJoined);
    const QString announcement = ChannelSubscription::clientEventName(StationStatusEventName);
    connect(&channel, &ChannelSubscription::eventReceived, this,
            [this, announcement](const QString& event, const Json& data, const QString& sender) {
                if (event == announcement)
                    onAnnouncement(data, sender);
            });
}

StationView StationDirectory::ownView() const
{
    return StationView{m_id, ownRoutes().allBoards(), 0};
}

QString StationDirectory::printerStationFor(const QString& boardText) const
{
    std::vector<StationView> others;
    others.reserve(m_heard.size());
    for (const auto& [id, heard] : m_heard)
        others.push_back(StationView{id, heard.last.boards, heard.heardAtMs});
    return stationForBoard(boardKeyOf(boardText), ownView(), m_printsEveryCard, others, m_timers.nowMs());
}

void StationDirectory::route(const CardRequest& request)
{
    const Game& game = request.game;
    if (m_settleTimer != Timers::None) {
        // Filed now, as held: a station killed before the answers come finds
        // the card at its next start, as it does any card never sent.
        CardRequest filed = request;
        if (m_services.ledger)
            m_services.ledger->hold(filed);
        m_waiting.push_back(std::move(filed));
        return;
    }
    const QString by = printerStationFor(game.board);
    if (by == m_id) {
        Q_EMIT printHere(request);
        return;
    }
    const auto it = m_heard.find(by);
    const QString name = it != m_heard.end() ? it->second.last.name : by;
    if (it != m_heard.end() && it->second.unconfirmed++ == 0)
        it->second.firstUnconfirmed = game.name;
    qCInfo(lcChannel).noquote() << (QStringLiteral("Left to station %1: %2 (board \"%3\")").arg(name, game.name, game.board));
    if (m_services.ledger)
        m_services.ledger->leaveTo(request, name);
}

void StationDirectory::onJoined()
{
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
    std::deque<CardRequest> waiting;
    waiting.swap(m_waiting);
    for (const CardRequest& request : waiting)
        route(request);
}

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

void StationDirectory::onAnnouncement(const Json& data, const QString& senderId)
{
    if (senderId.isEmpty() || senderId != m_services.userId) {
        qCWarning(lcChannel).noquote() << (QStringLiteral("Station status ignored: sent by user %1, not by this account")
                              .arg(senderId.isEmpty() ? QStringLiteral("(unknown)") : senderId.left(40)));
        return;
    }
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
    if (heard->id == m_id) {
        qCWarning(lcChannel).noquote() << (QStringLiteral("Station status ignored: another station uses this "
                                         "station's id (a copied preferences file?)"));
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
        if (isStationLive(oldest->second.heardAtMs, now)) {
            qCWarning(lcChannel).noquote() << (QStringLiteral("Station status ignored: more than %1 stations").arg(MaxOtherStations));
            return;
        }
        m_heard.erase(oldest);
    }
    const bool known = it != m_heard.end() && isStationLive(it->second.heardAtMs, now);
    if (!std::exchange(m_othersSeen, true))
        m_services.preferences->writeText(OtherStationsSeenKey, QStringLiteral("true"));
    const AnnouncementReason reason = heard->reason;
    Heard& entry = m_heard[heard->id];
    // A station that joins again was off the channel for a while: what was
    // left to it since it last spoke may never have reached it.
    if (reason == AnnouncementReason::Joined)
        warnUnconfirmed(entry, QStringLiteral("it was off the channel for a while"));
    entry.unconfirmed = 0;
    const bool changed = !known || !entry.last.sameStateAs(*heard);
    entry.last = std::move(*heard);
    entry.heardAtMs = now;
    entry.heardAt = QDateTime::currentDateTimeUtc();
    if (reason == AnnouncementReason::Leaving) {
        // Gone now rather than in 75 s: its boards fall to the others at once.
        entry.heardAtMs = now - StationGoneAfterMs;
        entry.heardAt = entry.heardAt.addMSecs(-StationGoneAfterMs);
        qCInfo(lcChannel).noquote() << (QStringLiteral("Station %1 left").arg(entry.last.name));
    } else if (changed) {
        qCInfo(lcChannel).noquote() << (QStringLiteral("Station %1 (%2): boards %3").arg(entry.last.name, entry.last.id, entry.last.boards.text()));
    }
    if (reason != AnnouncementReason::Leaving && (!known || reason == AnnouncementReason::Joined))
        scheduleAnswer();
    refresh();
    writeRoster();
    if (changed || reason == AnnouncementReason::Leaving)
        Q_EMIT summaryChanged();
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
            report.ready = printers->hasSelectedPrinter() && printers->printerReady();
            report.problem = report.ready        ? QString()
                : printers->hasSelectedPrinter() ? printers->printerProblem()
                                                 : QStringLiteral("No printer chosen");
            a.printers.insert(a.printers.begin(), report);
        }
    }
    a.version = m_services.version;
    a.printsEveryCard = m_printsEveryCard;
    a.reason = reason;
    return a;
}

void StationDirectory::announce(AnnouncementReason reason)
{
    if (!m_client || !m_channel)
        return;
    const StationAnnouncement own = ownAnnouncement(reason);
    if (!m_client->trigger(*m_channel, StationStatusEventName, own.toJson()))
        return;
    m_lastSent = own;
    // Kept from the first time the others may have heard it.
    if (!std::exchange(m_idKept, true))
        m_services.preferences->writeText(StationIdKey, m_id);
    if (reason == AnnouncementReason::Answer)
        m_lastAnswerMs = m_timers.nowMs();
    if (reason != AnnouncementReason::Leaving)
        armPeriodic();
}

void StationDirectory::armPeriodic()
{
    m_timers.cancel(m_periodic);
    m_periodic = m_timers.start(StationAnnounceEveryMs, [this] {
        m_periodic = Timers::None;
        announce(AnnouncementReason::Periodic);
    });
}

void StationDirectory::noteOwnChange()
{
    Q_EMIT summaryChanged();
    writeRoster();
    if (m_changeTimer != Timers::None || (m_lastSent && m_lastSent->sameStateAs(ownAnnouncement({}))))
        return;
    m_changeTimer = m_timers.start(StationChangeCoalesceMs, [this] {
        m_changeTimer = Timers::None;
        if (!m_lastSent || !m_lastSent->sameStateAs(ownAnnouncement({})))
            announce(AnnouncementReason::Changed);
    });
}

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

void StationDirectory::warnUnconfirmed(Heard& station, const QString& why)
{
    const int cards = std::exchange(station.unconfirmed, 0);
    if (cards == 0)
        return;
    const QString what = cards == 1 ? station.firstUnconfirmed : QStringLiteral("%1 cards").arg(cards);
    const QString text = QStringLiteral("%1 left to %2 may not have printed: %3. \"Print here\" in the history "
                                        "prints them on this station.")
                             .arg(shortenedText(what, MaxNoticeNameChars), station.last.name, why);
    qCWarning(lcChannel).noquote() << (text);
    if (m_services.notices)
        m_services.notices->raise(NoticeColour::Red, text);
}

void StationDirectory::refresh()
{
    const qint64 now = m_timers.nowMs();
    std::vector<OtherStationsModel::Row> rows;
    bool someoneWentNow = false;
    for (auto& [id, heard] : m_heard) {
        const qint64 age = now - heard.heardAtMs;
        const bool gone = !isStationLive(heard.heardAtMs, now);
        // Said once, the moment it goes; the rows of the model keep saying it.
        if (gone) {
            const auto before = std::find_if(m_model.rows().begin(), m_model.rows().end(),
                                             [&](const OtherStationsModel::Row& r) { return r.id == id; });
            if (before != m_model.rows().end() && !before->gone) {
                someoneWentNow = true;
                qCWarning(lcChannel).noquote() << (QStringLiteral("Station %1 not heard for %2 s: its boards go to the catch-all")
                                      .arg(heard.last.name)
                                      .arg(age / 1000));
                warnUnconfirmed(heard, QStringLiteral("it went silent"));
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
    if (m_ended || m_heard.empty())
        return;
    // The ages move on every few seconds, and a station's going exactly on
    // time: redrawing the list every second would cost an idle station CPU.
    qint64 next = StationLinesRefreshMs;
    for (const auto& [id, heard] : m_heard)
        if (isStationLive(heard.heardAtMs, now))
            next = std::min(next, heard.heardAtMs + StationGoneAfterMs - now);
    m_timers.cancel(m_tickTimer);
    m_tickTimer = m_timers.start(std::max<qint64>(next, 1), [this] { tick(); });
}

void StationDirectory::writeRoster()
{
    if (m_services.rosterFile.isEmpty() || m_rosterTimer != Timers::None)
        return; // a write is due already, and takes what is known by then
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
    const std::string text = compactJsonUtf8(doc);
    if (text == m_rosterWritten)
        return;
    QString error;
    if (!makePrivateFile(m_services.rosterFile, &error))
        return;
    QSaveFile out(m_services.rosterFile);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(text.data(), qint64(text.size()));
    if (!out.commit())
        return;
    m_rosterWritten = text;
    m_rosterWrittenAtMs = m_timers.nowMs();
}

void StationDirectory::leave()
{
    if (m_ended)
        return;
    announce(AnnouncementReason::Leaving);
}

void StationDirectory::end()
{
    if (std::exchange(m_ended, true))
        return;
    // Nothing heard or changed from now on moves this station: it neither
    // announces nor writes the roster again.
    if (m_services.printers)
        disconnect(m_services.printers, nullptr, this, nullptr);
    disconnect(m_services.preferences, nullptr, this, nullptr);
    if (m_channel)
        disconnect(m_channel, nullptr, this, nullptr);
    for (Timers::Id* id : {&m_periodic, &m_changeTimer, &m_answerTimer, &m_settleTimer, &m_tickTimer, &m_rosterTimer}) {
        m_timers.cancel(*id);
        *id = Timers::None;
    }
    // Cards that waited for the others' answers go the way of every card
    // not yet sent when the session ends (filed, never lost).
    std::deque<CardRequest> waiting;
    waiting.swap(m_waiting);
    for (const CardRequest& request : waiting)
        Q_EMIT printHere(request);
    if (!m_services.rosterFile.isEmpty())
        QFile::remove(m_services.rosterFile);
    m_client = nullptr;
    m_channel = nullptr;
}
