// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/card_dispatch.h"

#include "core/log_categories.h"
#include "platform/preferences_store.h"
#include "printers/selected_printer_key.h"

#include <algorithm>

// Picks a printer for each card, refuses what cannot go and follows the jobs it hands over. The
// service's listings, the stored preferences and the problem reports feed one shared state
// (routes, printer list, chosen printer, problems), keyed by printer URL, and a card's destination
// is worked out from it when the card is printed. A changed choice or route also goes through
// watchPrinters, so that the service watches the printers in use. After end(), callbacks that
// still arrive raise no notices and emit no signals.
CardDispatch::CardDispatch(PrintService& service, PreferencesStore& preferences, NoticeQueue& notices,
                           const CardLedger& ledger, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_preferences(preferences)
    , m_notices(notices)
    , m_ledger(ledger)
    , m_pipeline(service)
    , m_sampleGame(Game::sample())
{
    m_service.watchPrinters(this, [this](const QString& url, const QString& problem) {
        if (m_ended)
            return;
        // Kept apart from `m_problems`, where a printer without an entry may be fine or may simply
        // not have been reported on yet.
        m_lookedAt.insert(url);
        if (problem.isEmpty())
            m_problems.remove(url);
        else
            m_problems.insert(url, problem);
        if (m_selected && m_selected->url == url)
            Q_EMIT printerProblemChanged();
        Q_EMIT printerConditionsChanged();
    });
    // A shell command may set the routes of a running station.
    connect(&m_preferences, &PreferencesStore::changed, this, [this](const QString& key) {
        if (key == BoardRoutesKey && !m_ended)
            loadRoutes();
    });
    loadRoutes();
    // The choice shows at once, from memory; a next start would not find it.
    connect(&m_preferences, &PreferencesStore::writeFailed, this, [this](const QString& key, const QString& reason) {
        if (key != SelectedPrinterKey || m_ended)
            return;
        const QString text = choiceNotSavedText(reason);
        // A write that fails again for the same reason does not add a second, identical notice.
        if (!m_notices.holds(text))
            m_notices.raise(NoticeColour::Red, text);
    });
}

QString CardDispatch::choiceNotSavedText(const QString& reason)
{
    return QStringLiteral("The printer choice could not be saved: ") + reason;
}

QString CardDispatch::printerProblem() const
{
    return m_selected ? m_problems.value(m_selected->url) : QString();
}

// Stricter than an empty printerProblem(): until the first report on the chosen printer arrives
// there is no problem to show, yet it is not ready either.
bool CardDispatch::printerReady() const
{
    return m_selected && m_lookedAt.contains(m_selected->url) && !m_problems.contains(m_selected->url);
}

CardDispatch::~CardDispatch() = default;

void CardDispatch::end()
{
    // Set before the watches go. Jobs already handed over still answer later, and their callbacks
    // check this flag.
    m_ended = true;
    qDeleteAll(m_watches);
    m_watches.clear();
}

// Compares the printers in use with those watched and changes only the difference, so a printer
// that stays in use keeps its watch. A printer that is both chosen and routed to is in the set
// once and gets one watch.
void CardDispatch::watchPrinters()
{
    if (m_ended)
        return;
    QSet<QString> wanted;
    if (m_selected)
        wanted.insert(m_selected->url);
    for (const BoardRoute& route : m_routes.routes())
        wanted.insert(route.printerUrl);
    // A printer no longer chosen nor routed to stops being watched with its
    // object.
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_watches.erase(it);
    }
    // as_const keeps the loop from detaching the Qt set, which would copy it if it were shared.
    for (const QString& url : std::as_const(wanted)) {
        if (m_watches.contains(url))
            continue;
        auto* watch = new QObject(this);
        m_watches.insert(url, watch);
        m_service.watchPrinter(url, watch);
    }
}

// Reads the routes back from the preferences, the one source for both this object's edits and a
// shell command's. Nothing stored means no routes and no problem.
void CardDispatch::loadRoutes()
{
    const std::optional<QString> stored = m_preferences.readText(BoardRoutesKey);
    QString problem;
    BoardRoutes routes;
    if (stored) {
        // Routes that cannot be read are not guessed at: their cards go to
        // the chosen printer, and the screen says why in red.
        if (const auto read = BoardRoutes::fromJson(*stored, &problem))
            routes = *read;
        if (!problem.isEmpty())
            qCWarning(lcPrinting).noquote() << (QStringLiteral("The stored board routes: ") + problem);
    }
    // Compared before the members are overwritten. An edit here may be loaded twice, by the setter
    // and by the store's change signal; the second load finds nothing new and stays silent. The
    // problem counts too: going from no routes to unreadable ones leaves the routes equal, but the
    // screens must hear of it.
    const bool same = routes == m_routes && problem == m_routesProblem;
    m_routes = std::move(routes);
    m_routesProblem = problem;
    if (same)
        return;
    watchPrinters();
    Q_EMIT routesChanged();
    Q_EMIT printerConditionsChanged();
}

// No routes are stored as a missing key, not as an empty list, so loadRoutes sees the same state
// as on a station that never had any.
void CardDispatch::setRoutes(const BoardRoutes& routes)
{
    if (routes.isEmpty())
        m_preferences.erase(BoardRoutesKey);
    else
        m_preferences.writeText(BoardRoutesKey, routes.toJson());
    loadRoutes();
}

// Applies the edit to the routes as stored at that moment rather than to `m_routes`, so that a
// change made by a shell command in between is kept. `edit` runs inside the store's update and
// should touch only the routes it is given.
void CardDispatch::changeRoutes(std::function<void(BoardRoutes&)> edit)
{
    m_preferences.update(BoardRoutesKey, [edit = std::move(edit)](const std::optional<QString>& current) {
        BoardRoutes routes;
        if (current)
            if (const auto read = BoardRoutes::fromJson(*current, nullptr))
                routes = *read;
        edit(routes);
        PreferencesStore::Change change;
        // Edited down to nothing, the routes leave the change without a value, in line with
        // setRoutes.
        if (!routes.isEmpty())
            change.value = routes.toJson();
        return change;
    });
    loadRoutes();
}

// A reported problem comes first. Otherwise a printer missing from the list counts as not listed,
// but only when the list has entries: before the first listing arrives, every route would look
// broken.
QString CardDispatch::problemOf(const QString& printerUrl) const
{
    if (const QString seen = m_problems.value(printerUrl); !seen.isEmpty())
        return seen;
    const bool listed =
        std::any_of(m_printers.begin(), m_printers.end(), [&](const PrinterInfo& p) { return p.url == printerUrl; });
    return listed || m_printers.empty() ? QString() : notListedText();
}

std::vector<CardDispatch::RouteTrouble> CardDispatch::routeTroubles() const
{
    std::vector<RouteTrouble> troubles;
    for (const BoardRoute& route : m_routes.routes()) {
        const QString problem = problemOf(route.printerUrl);
        if (problem.isEmpty())
            continue;
        RouteTrouble t;
        // The URL stands in for the name when the printer is not in the list.
        t.printerName = route.printerUrl;
        for (const PrinterInfo& p : m_printers)
            if (p.url == route.printerUrl)
                t.printerName = p.name;
        t.boards = route.boards.text();
        t.problem = problem;
        // Falling back helps only if the chosen printer is a different one: a route to A while A
        // itself is chosen has nowhere else to go.
        t.fallsBack = route.fallbackToDefault && m_selected && m_selected->url != route.printerUrl;
        // No such queue, or no scheduler: a card sent there fails, it does
        // not wait.
        t.fails =
            !t.fallsBack && (problem == notListedText() || problem.startsWith(QStringLiteral("the print service ")));
        troubles.push_back(std::move(t));
    }
    return troubles;
}

// Without a failing route, the first troubled one in route order is returned; with no trouble at
// all, nullopt.
std::optional<CardDispatch::RouteTrouble> CardDispatch::routeTrouble() const
{
    auto troubles = routeTroubles();
    if (troubles.empty())
        return std::nullopt;
    // A route whose cards fail outweighs one whose cards wait.
    for (RouteTrouble& t : troubles)
        if (t.fails)
            return std::move(t);
    return std::move(troubles.front());
}

QString CardDispatch::routeProblems() const
{
    QStringList lines;
    // The three-argument arg() fills all the places in one pass, so a "%2" inside a printer's name
    // stays as it is.
    for (const RouteTrouble& t : routeTroubles())
        lines.append(QStringLiteral("%1 (boards %2): %3").arg(t.printerName, t.boards, t.problem));
    return lines.join(QLatin1Char('\n'));
}

CardDestination CardDispatch::destinationOf(const Game& game) const
{
    return destinationFor(game.name, game.board, RoutingInput{m_routes, m_printers, m_selected, m_problems});
}

// Gives an index into `printers`, or -1 for an empty list. For [a, b, c] a stored b gives 1; a
// stored x, or nothing stored, gives 0. The caller compares URLs to tell a match at 0 from the
// default.
int CardDispatch::choiceOnLoad(const std::vector<PrinterInfo>& printers, const std::optional<QString>& storedUrl)
{
    if (printers.empty())
        return -1;
    if (storedUrl) {
        for (size_t i = 0; i < printers.size(); ++i)
            if (printers[i].url == *storedUrl)
                return int(i);
    }
    return 0;
}

// Listings may overlap. With two underway, the first answer carries generation 1 against a current
// 2: its printers are dropped, but it still lowers the count to 1. The second is applied and ends
// the loading state.
void CardDispatch::loadPrinters()
{
    const quint64 generation = ++m_listingGeneration;
    if (++m_listingsUnderway == 1)
        Q_EMIT isLoadingPrintersChanged();

    list(m_preferences.readText(SelectedPrinterKey), generation);
}

void CardDispatch::list(const std::optional<QString>& storedUrl, quint64 generation)
{
    m_service.listPrinters(this, [this, storedUrl, generation](PrinterListing listing) {
        if (listing.error) {
            endListing(listing.error);
            return;
        }
        std::vector<PrinterInfo> printers;
        printers.reserve(listing.records.size());
        for (const auto& record : listing.records) {
            Result<PrinterInfo> printer = PrinterInfo::read(record);
            // One unreadable record fails the whole listing, and the earlier printers stay in
            // place rather than being replaced by a partial list.
            if (!printer) {
                endListing(printer.error());
                return;
            }
            printers.push_back(std::move(*printer));
        }
        // A listing overtaken by a newer one is stale: only the newest counts.
        if (!m_ended && generation == m_listingGeneration)
            applyListing(std::move(printers), storedUrl);
        // Comes after the new list is applied, so whoever hears printersLoaded finds it in place.
        endListing(std::nullopt);
    });
}

// Takes over a new list and works out how the printer in use came to be chosen. Nothing is written
// to the preferences: a stored printer that is missing now is replaced by the first listed one,
// and is picked again once a later listing has it.
void CardDispatch::applyListing(std::vector<PrinterInfo> printers, const std::optional<QString>& storedUrl)
{
    m_printers = std::move(printers);
    const int choice = choiceOnLoad(m_printers, storedUrl);
    if (choice >= 0) {
        const PrinterInfo& picked = m_printers[size_t(choice)];
        m_storedUrl = storedUrl.value_or(QString());
        if (storedUrl && picked.url == *storedUrl) {
            m_standing = ChoiceStanding::Chosen;
            m_replacedName.clear();
        } else if (storedUrl) {
            m_standing = ChoiceStanding::ChosenNotListed;
            m_replacedName.clear();
        } else if (m_selected && m_selected->url != picked.url) {
            // Nobody chose the one used so far either, but it was the one
            // the screen named: the change is said until someone chooses.
            m_standing = ChoiceStanding::FirstListedChanged;
            // Read before `m_selected` is overwritten below, while it still names the earlier
            // printer.
            m_replacedName = m_selected->name;
        } else if (m_standing != ChoiceStanding::FirstListedChanged) {
            // A change not yet answered by a choice survives reloads. If the first listed printer
            // went from A to B, the next listing with B first still reports the change from A.
            m_standing = ChoiceStanding::FirstListed;
        }
        m_selected = picked;
    }
    // An empty list keeps the earlier choice in force, though it is no entry.
    m_selectedIndex = choice;
    // Signalled once the list, choice, index and standing all agree, since a slot may read any of
    // them.
    Q_EMIT printersChanged();
    Q_EMIT selectedPrinterChanged();
    Q_EMIT printerProblemChanged();
    Q_EMIT printerConditionsChanged();
    watchPrinters();
}

// Applied, overtaken and failed listings all end here, which keeps the count of those underway in
// step with loadPrinters. A failure leaves the earlier list and choice in force.
void CardDispatch::endListing(const std::optional<QString>& failure)
{
    if (m_ended)
        return;
    if (failure)
        qCWarning(lcPrinting).noquote() << (QStringLiteral("Failed to load printers: ") + *failure);
    if (--m_listingsUnderway == 0)
        Q_EMIT isLoadingPrintersChanged();
    Q_EMIT printersLoaded();
}

// An index outside the current list is ignored. The standing and stored URL are set before
// select() signals, so slots read them up to date. If the write fails, the choice still holds for
// this session and the writeFailed handler says so.
void CardDispatch::choosePrinter(int index)
{
    if (index < 0 || size_t(index) >= m_printers.size())
        return;
    m_standing = ChoiceStanding::Chosen;
    m_replacedName.clear();
    m_storedUrl = m_printers[size_t(index)].url;
    select(index);
    m_preferences.writeText(SelectedPrinterKey, m_printers[size_t(index)].url);
}

// The caller has checked the index. `m_selected` is a copy, so it outlives the list it came from.
void CardDispatch::select(int index)
{
    m_selected = m_printers[size_t(index)];
    m_selectedIndex = index;
    Q_EMIT selectedPrinterChanged();
    Q_EMIT printerProblemChanged();
    watchPrinters();
}

void CardDispatch::print(const CardRequest& request)
{
    if (const std::optional<Accepted> accepted = acceptedPrinter(request))
        send(request, *accepted);
}

// Returns the printer to use, or nullopt once the refusal has been filed in the ledger and shown
// as a notice, so the caller has nothing left to report. Nothing is counted as waiting yet.
std::optional<CardDispatch::Accepted> CardDispatch::acceptedPrinter(const CardRequest& request)
{
    const Game& game = request.game;
    // The sample tests the printer the card shows as chosen: no route
    // sends it elsewhere.
    CardDestination destination;
    if (request.origin.source == PrintRecord::Source::Sample)
        destination.printer = m_selected;
    else
        destination = destinationOf(game);
    // Tested before the missing printer, so that a specific reason is not hidden behind the
    // general request to choose one.
    if (!destination.failure.isEmpty()) {
        qCWarning(lcPrinting).noquote() << (destination.failure);
        m_ledger.refuse(request, destination.failure, PrintRecord::Outcome::Failed, destination.route);
        m_notices.raise(NoticeColour::Red, destination.failure);
        return std::nullopt;
    }
    if (!destination.printer) {
        const QString text = QStringLiteral("Please select a printer first");
        m_ledger.refuse(request, text, PrintRecord::Outcome::Failed, destination.route);
        m_notices.raise(NoticeColour::Orange, text);
        return std::nullopt;
    }
    const PrinterInfo& printer = *destination.printer;
    // Only a warning: the card still goes out, on the fallback printer, if that one has room.
    if (!destination.fellBack.isEmpty()) {
        qCWarning(lcPrinting).noquote() << (destination.fellBack);
        m_notices.raise(NoticeColour::Orange, destination.fellBack);
    }
    // The limit is per printer, so a full queue on one does not stop cards for another. value()
    // gives 0 for an unknown URL without adding an entry.
    if (m_waiting.value(printer.url) >= MaxWaitingPerPrinter) {
        const QString text = QStringLiteral("%1 was not printed: %2 already has %3 cards waiting")
                                 .arg(game.name.isEmpty() ? QStringLiteral("A card") : game.name, printer.name)
                                 .arg(MaxWaitingPerPrinter);
        qCWarning(lcPrinting).noquote() << (text);
        m_ledger.refuse(request, text, PrintRecord::Outcome::Refused, destination.route);
        m_notices.raise(NoticeColour::Red, text);
        return std::nullopt;
    }
    return Accepted{printer, destination.route};
}

void CardDispatch::send(const CardRequest& request, const Accepted& accepted)
{
    const PrinterInfo& printer = accepted.printer;
    Q_EMIT cardTaken(request);
    // Counted before the job is handed over, because its answer lowers the same tallies and must
    // not find them still at zero.
    ++m_waiting[printer.url];
    ++m_waitingTotal;
    Q_EMIT printerConditionsChanged();
    setPrinting(true);
    // The notice names the printer the job went to, even if the choice has
    // changed while it printed. The ledger hears of the job even once the
    // session has ended: it went out all the same.
    // A card that waited for the printer comes out later with nobody
    // watching: staff hear when it did.
    auto waited = std::make_shared<bool>(false);
    // The URL, name and game are captured by value: `request` and `accepted` are references that
    // may be gone when the answer comes.
    const auto answered = [this, game = request.game, waited, url = printer.url,
                           name = printer.name](const PrintOutcome& outcome, const Notice& notice,
                                                const std::optional<Notice>& unprintable) {
        *waited = !outcome.waitsBecause.isEmpty();
        // The tallies are lowered even after end(). An entry that reaches zero is removed, so the
        // map holds only printers with cards waiting.
        if (--m_waiting[url] <= 0)
            m_waiting.remove(url);
        --m_waitingTotal;
        if (m_ended)
            return;
        Q_EMIT printerConditionsChanged();
        Notice shown = notice;
        // Only successes are merged; each failure keeps its own notice. The key is the URL, so two
        // printers sharing a name are counted apart.
        if (shown.colour == NoticeColour::Green) {
            // A burst of cards is told once, with how many.
            shown.mergeKey = QStringLiteral("printed:") + url;
            // The name is appended after arg() has run, so a percent sign in it is not taken for a
            // place marker.
            shown.mergedText = [name](int count) {
                return QStringLiteral("%1 cards printed successfully to ").arg(count) + name + QStringLiteral("!");
            };
        }
        m_notices.raise(shown);
        if (unprintable)
            m_notices.raise(*unprintable);
        setPrinting(false);
        if (outcome.printed)
            Q_EMIT cardSent(game, QDateTime::currentDateTime());
        // Sent for failed prints as well, and only after the tallies are lowered: the burst gate
        // answers it by checking waitingJobs() for room for the next held card.
        Q_EMIT printFinished();
    };
    const auto followed = [this, name = request.game.name, waited](const JobReport& report,
                                                                  const std::optional<Notice>& news) {
        // Set once and not cleared by a later report without a problem. A job that stops for paper
        // and then completes therefore still gets its late-print notice.
        if (!report.printerProblem.isEmpty())
            *waited = true;
        if (m_ended)
            return;
        if (news)
            m_notices.raise(news->colour, news->text, news->durationMs);
        if (report.state == JobState::Completed && *waited)
            m_notices.raise(NoticeColour::Green, name + QStringLiteral(" printed after the printer resumed"));
    };
    m_ledger.send(m_pipeline, request, printer, accepted.route, this, answered, followed);
}

// Takes the same path as any card, so it has a ledger entry and counts towards the printer's
// limit.
void CardDispatch::printSample()
{
    print(CardRequest{m_sampleGame, PrintOrigin{PrintRecord::Source::Sample}});
}

void CardDispatch::setPrinting(bool printing)
{
    if (m_printing == printing)
        return;
    m_printing = printing;
    Q_EMIT isPrintingChanged();
}
