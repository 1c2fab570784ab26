// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/window_placement.h"
#include "home_page_view.h"
#include "printers/selected_printer_key.h"

#include <cmath>
#include <iostream>

namespace {

const QString RollA = QStringLiteral("ipp://localhost/printers/roll-a");
const QString RollB = QStringLiteral("ipp://localhost/printers/roll-b");

// CIELAB (D65) of an sRGB colour: distances in it are what an eye tells apart.
struct Lab
{
    double l, a, b;
};
double linear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const QColor& c)
{
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
Lab labOf(const QColor& c)
{
    const double r = linear(c.redF()), g = linear(c.greenF()), b = linear(c.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
double deltaE76(const QColor& one, const QColor& other)
{
    const Lab p = labOf(one), q = labOf(other);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}
// WCAG 2 contrast ratio.
double contrast(const QColor& one, const QColor& other)
{
    const double p = luminance(one), q = luminance(other);
    return (std::max(p, q) + 0.05) / (std::min(p, q) + 0.05);
}

// The band as the window draws it: its words, and the colour of the band
// itself, sampled from a grab of the window.
struct Band
{
    QString text;
    QColor colour;
};

class StatusBandView : public HomePageView
{
protected:
    Band band(const QString& screenshotName = {})
    {
        QQuickItem* bandItem = item("statusBand");
        const QImage image = screenshot(screenshotName.isEmpty() ? QStringLiteral("home-band") : screenshotName);
        return {item("statusLine")->property("text").toString(), pixelOf(image, bandItem, 2, 2)};
    }
    QColor container(Tone tone) const { return Theme::bandFill(tone); }

    // The rows of the grab, inside `item`, holding ink (a pixel far from the
    // band's fill): for a word in capitals, the height of its capitals.
    static int inkHeight(const QImage& image, const QQuickItem* item, const QColor& fill)
    {
        const qreal ratio = image.devicePixelRatio();
        const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
        int top = -1, bottom = -1;
        for (int y = int(area.top() * ratio); y < int(area.bottom() * ratio); ++y) {
            for (int x = int(area.left() * ratio); x < int(area.right() * ratio); ++x) {
                if (deltaE76(image.pixelColor(x, y), fill) > 40) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return top < 0 ? 0 : int(std::lround((bottom - top + 1) / ratio));
    }

    struct Measured
    {
        QString word;
        QColor fill;
        int capitals = 0;
        qreal bandHeight = 0;
    };
    Measured measure(const QString& screenshotName)
    {
        const QImage image = screenshot(screenshotName);
        QQuickItem* bandItem = item("statusBand");
        const QColor fill = pixelOf(image, bandItem, 2, 2);
        return {item("statusWord")->property("text").toString(), fill, inkHeight(image, item("statusWord"), fill),
                bandItem->height()};
    }

    void listTwoPrinters()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !printService.listings.empty(); }));
        answerLatestListing({RollA, RollB});
    }
    void answerLatestListing(const QStringList& urls)
    {
        std::vector<Json> records;
        for (const QString& url : urls)
            records.push_back(Json{{"url", url.toStdString()},
                                   {"name", url == RollA ? "Roll A" : url == RollB ? "Roll B" : "Roll C"}});
        printService.answerListing(printService.listings.size() - 1, records);
        ASSERT_FALSE(printers().isLoadingPrinters());
    }
    void resizeTo(const QSize& size)
    {
        window->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }, 3000));
        settle();
    }
};

} // namespace

// The first thing on the screen, larger than any card title, in the colour
// of the state: red while nothing can arrive, green once cards print, orange
// while the chosen printer holds them.
TEST_F(StatusBandView, ShowsTheThreeStatesInTheirColours)
{
    listOnePrinter();
    QQuickItem* line = item("statusLine");
    ASSERT_TRUE(line && line->isVisible());
    // Above the cards, whose titles stay as they were.
    EXPECT_LT(item("statusBand")->mapToScene(QPointF(0, 0)).y(), item("printerCard")->mapToScene(QPointF(0, 0)).y());
    EXPECT_EQ(item("statusBand")->width(), window->width());

    const Band disconnected = band(QStringLiteral("home-not-receiving-narrow"));
    EXPECT_EQ(disconnected.text, "Not receiving print requests — Disconnected");
    EXPECT_EQ(disconnected.colour, container(Tone::Red));

    openLast();
    joinChannel();
    const Band ready = band(QStringLiteral("home-ready-narrow"));
    EXPECT_EQ(ready.text, "Ready — printing to Roll A");
    EXPECT_EQ(ready.colour, container(Tone::Green));

    printService.reportCondition(RollA, QStringLiteral("the printer is paused"));
    const Band paused = band(QStringLiteral("home-printer-paused-narrow"));
    EXPECT_EQ(paused.text, "Printer paused — cards wait in the queue");
    EXPECT_EQ(paused.colour, container(Tone::Orange));
    EXPECT_TRUE(shown("printerProblemLine"));

    // A lost connection outweighs the printer: nothing can arrive at all.
    socket().serverClose(1006, QString());
    step();
    const Band lost = band();
    EXPECT_TRUE(lost.text.startsWith("Not receiving print requests — ")) << lost.text.toStdString();
    EXPECT_EQ(lost.colour, container(Tone::Red));
}

// Beneath the state: the last card the printer took, with its board and time.
TEST_F(StatusBandView, NamesTheLastCardSent)
{
    listOnePrinter();
    openLast();
    joinChannel();
    EXPECT_FALSE(shown("lastCardLine"));
    sendOnChannel("client-print-game", Json{{"name", "Quarter Final 2"}, {"board", "3"}});
    ASSERT_EQ(printService.jobs.size(), 1u);
    // Not before the service took it.
    EXPECT_FALSE(shown("lastCardLine"));
    const QString before = QTime::currentTime().toString("HH:mm");
    printService.answerJob(0, PrintOutcome{true, std::nullopt, 7, QString()});
    const QString after = QTime::currentTime().toString("HH:mm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("lastCardLine"); }, 2000));
    const QString last = item("lastCardLine")->property("text").toString();
    EXPECT_TRUE(last == "Last card: Quarter Final 2 · Board 3 · " + before
                || last == "Last card: Quarter Final 2 · Board 3 · " + after)
        << last.toStdString();

    // A refused job is no card.
    sendOnChannel("client-print-game", Json{{"name", "Semi-final"}});
    printService.answerJob(1, PrintOutcome{false, QStringLiteral("no such queue"), 0, QString()});
    EXPECT_EQ(item("lastCardLine")->property("text").toString(), last);
}

// The chosen printer is looked at as soon as it is chosen, not only once a
// card waits on it, and the card says what was found.
TEST_F(StatusBandView, ThePrinterIsWatchedFromTheMomentItIsChosen)
{
    listOnePrinter();
    ASSERT_EQ(printService.watchedPrinters.size(), 1u);
    EXPECT_EQ(printService.watchedPrinters[0].first, RollA);
    EXPECT_TRUE(printService.watchedPrinters[0].second);
    EXPECT_FALSE(shown("printerReadyLine"));
    EXPECT_FALSE(shown("printerProblemLine"));

    printService.reportCondition(RollA, QString());
    EXPECT_TRUE(shown("printerReadyLine"));
    printService.reportCondition(RollA, QStringLiteral("out of paper"));
    EXPECT_FALSE(shown("printerReadyLine"));
    ASSERT_TRUE(shown("printerProblemLine"));
    EXPECT_EQ(item("printerProblemLine")->property("text").toString(), "Not printing: out of paper");
    EXPECT_TRUE(printService.jobs.empty());

    // The watch is the session's: the screen going leaves it on, the
    // session's end stops it.
    engine.reset();
    EXPECT_TRUE(printService.watchedPrinters[0].second);
    desk().end();
    EXPECT_FALSE(printService.watchedPrinters[0].second);
}

// A card that waited for the printer comes out later: staff are told when.
TEST_F(StatusBandView, ACardThatWaitedSaysWhenItPrinted)
{
    struct Case
    {
        const char* what;
        QString waitsBecause; // in the service's answer
        QString problemWhileFollowed; // in the job's reports
        bool says;
    };
    const std::vector<Case> cases = {
        {"queued on a paused printer", QStringLiteral("the printer is paused"), QString(), true},
        {"paused after it was taken", QString(), QStringLiteral("the printer is paused"), true},
        {"printed straight away", QString(), QString(), false},
    };
    listOnePrinter();
    openLast();
    joinChannel();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        drainNotices();
        sendOnChannel("client-print-game", Json{{"name", "Quarter Final 2"}});
        ASSERT_EQ(printService.jobs.size(), i + 1);
        printService.answerJob(i, PrintOutcome{true, std::nullopt, int(10 + i), c.waitsBecause});
        if (!c.problemWhileFollowed.isEmpty())
            printService.reportJob(i, JobReport{JobState::Pending, QString(), c.problemWhileFollowed, false});
        drainNotices();
        printService.reportJob(i, JobReport{JobState::Completed, QString(), QString(), true});
        const QStringList after = drainNotices();
        EXPECT_EQ(after.filter("Quarter Final 2 printed after the printer resumed").size(), c.says ? 1 : 0)
            << after.join('\n').toStdString();
        if (c.says) {
            EXPECT_TRUE(after.filter("printed after").first().startsWith("green")) << after.join('\n').toStdString();
        }
    }
}

// From the door: at the window's first size on a 1366×768 screen the state
// word's capitals stand at least 48 px tall and grow with the window; the
// three main states' fills part by ΔE76 ≥ 40 (and in lightness), their words
// meet WCAG AA on them, and the band keeps one height whatever it says.
TEST_F(StatusBandView, TheBandReadsFromTheDoor)
{
    const QSize first = WindowPlacement::firstGeometry(QRect(0, 0, 1366, 768)).size();
    ASSERT_EQ(first, QSize(960, 700));
    resizeTo(first);
    listOnePrinter();

    const Measured notReceiving = measure(QStringLiteral("band-not-receiving-960x700"));
    openLast();
    joinChannel();
    const Measured ready = measure(QStringLiteral("band-ready-960x700"));
    printService.reportCondition(RollA, QStringLiteral("the printer is paused"));
    const Measured notPrinting = measure(QStringLiteral("band-not-printing-960x700"));

    EXPECT_EQ(notReceiving.word, "NOT RECEIVING");
    EXPECT_EQ(ready.word, "READY");
    EXPECT_EQ(notPrinting.word, "NOT PRINTING");
    const std::vector<std::pair<const char*, const Measured*>> states = {
        {"ready", &ready}, {"not receiving", &notReceiving}, {"not printing", &notPrinting}};
    const Tone tones[] = {Tone::Green, Tone::Red, Tone::Orange};
    for (size_t i = 0; i < states.size(); ++i) {
        const Measured& m = *states[i].second;
        SCOPED_TRACE(states[i].first);
        EXPECT_EQ(m.fill, Theme::bandFill(tones[i]));
        EXPECT_GE(m.capitals, 48);
        EXPECT_EQ(m.bandHeight, ready.bandHeight);
        const double ratio = contrast(Theme::onBandFill(tones[i]), m.fill);
        EXPECT_GE(ratio, 4.5);
        std::cout << states[i].first << ": fill " << m.fill.name().toStdString() << ", L* " << labOf(m.fill).l
                  << ", capitals " << m.capitals << " px, text contrast " << ratio << ":1\n";
        for (size_t j = i + 1; j < states.size(); ++j) {
            const double distance = deltaE76(m.fill, states[j].second->fill);
            EXPECT_GE(distance, 40) << states[j].first;
            EXPECT_GE(std::abs(labOf(m.fill).l - labOf(states[j].second->fill).l), 15) << states[j].first;
            std::cout << "  ΔE76 " << states[i].first << " / " << states[j].first << ": " << distance << "\n";
        }
    }

    // A card out and a long detail change no height.
    sendOnChannel("client-print-game", Json{{"name", "Quarter Final 2"}, {"board", "Board 3"}});
    printService.answerJob(0, PrintOutcome{true, std::nullopt, 7, QString()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("lastCardLine"); }, 2000));
    EXPECT_TRUE(item("lastCardLine")->property("text").toString().startsWith("Last card: Quarter Final 2 · Board 3 · "));
    printService.reportCondition(RollA, QString(400, QLatin1Char('x')));
    settle();
    EXPECT_EQ(item("statusBand")->height(), ready.bandHeight);

    // Larger window, larger word.
    resizeTo(QSize(1920, 1040));
    printService.reportCondition(RollA, QString());
    const Measured large = measure(QStringLiteral("band-ready-1920x1040"));
    EXPECT_GT(large.capitals, ready.capitals);
    std::cout << "ready at 1920x1040: capitals " << large.capitals << " px\n";
}

// The README's pictures: each state as a maximised window shows it on a
// 1366×768 screen, and the Hall view.
TEST_F(StatusBandView, ShowsEachStateAtLaptopSizeAndInTheHallView)
{
    resizeTo(QSize(1366, 768));
    listOnePrinter();
    screenshot(QStringLiteral("home-not-receiving"));
    openLast();
    joinChannel();
    sendOnChannel("client-print-game", Json{{"name", "Quarter Final 2"}, {"board", "3"}});
    printService.answerJob(0, PrintOutcome{true, std::nullopt, 7, QString()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("lastCardLine"); }, 2000));
    const QImage laptop = screenshot(QStringLiteral("home-ready"));
    const int bandCapitals = inkHeight(laptop, item("statusWord"), Theme::bandFill(Tone::Green));
    std::cout << "band at 1366x768: capitals " << bandCapitals << " px\n";
    printService.reportCondition(RollA, QStringLiteral("the printer is paused"));
    screenshot(QStringLiteral("home-printer-paused"));
    printService.reportCondition(RollA, QString());

    // F11 and the band's button show the Hall view; Escape and F11 leave it.
    QTest::keyClick(window, Qt::Key_F11);
    ASSERT_TRUE(popupOpened("hallView"));
    EXPECT_EQ(item("hallWord")->property("text").toString(), QStringLiteral("\u2714 READY"));
    EXPECT_TRUE(item("hallLastCard")->property("text").toString().startsWith("Last card: Quarter Final 2 · Board 3"));
    const QImage hall = screenshot(QStringLiteral("hall-view"));
    const QColor fill = pixelOf(hall, item("hallFill"), 4, 4);
    EXPECT_EQ(fill, Theme::bandFill(Tone::Green));
    const int capitals = inkHeight(hall, item("hallWord"), fill);
    // Full screen, the word is half as large again as the band's at least.
    // The window was given the screen's size first: under Xvfb no window
    // manager answers the request to go full screen.
    EXPECT_GE(capitals, bandCapitals * 3 / 2);
    std::cout << "Hall view (" << window->width() << "x" << window->height() << "): capitals " << capitals << " px\n";
    QTest::keyClick(window, Qt::Key_F11);
    ASSERT_TRUE(popupClosed("hallView"));
    click("hallViewButton");
    ASSERT_TRUE(popupOpened("hallView"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(popupClosed("hallView"));

    // The chosen printer gone from the list.
    store(SelectedPrinterKey, QStringLiteral("ipp://localhost/printers/stage"));
    printers().loadPrinters();
    answerLatestListing({RollA});
    EXPECT_EQ(item("statusWord")->property("text").toString(), "CHECK PRINTER");
    screenshot(QStringLiteral("home-check-printer"));
}

// The printer in use changes only when said: a chosen printer that
// vanishes turns the band from green and the card offers to choose; the
// keyboard alone chooses in "Select Printer".
TEST_F(StatusBandView, AChosenPrinterThatVanishesTurnsTheBandFromGreen)
{
    listTwoPrinters();
    openLast();
    joinChannel();
    // Nothing chosen yet: the first printer, said on the card.
    EXPECT_EQ(item("statusWord")->property("text").toString(), "READY");
    ASSERT_TRUE(shown("choiceNote"));
    EXPECT_EQ(item("choiceNoteLine")->property("text").toString(),
              "Picked as the first printer listed. Choose a printer to keep it at the next start.");
    // The card names the printer once besides its drop-down, on one line
    // with the printer's state.
    printService.reportCondition(RollA, QString());
    QSignalSpy frame(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(frame.wait(5000));
    QStringList naming;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
        if (!at->isVisible() || at->objectName() == "printerDropDown")
            return;
        const QString text = at->property("text").toString();
        if (at->inherits("QQuickText") && text.contains("Roll A"))
            naming << text;
        for (QQuickItem* child : at->childItems())
            collect(child);
    };
    collect(item("printerCard"));
    EXPECT_EQ(naming, QStringList{"Selected: Roll A"});
    ASSERT_TRUE(shown("printerReadyLine"));
    const auto middle = [](QQuickItem* label) { return label->mapToScene(QPointF(0, label->height() / 2)).y(); };
    EXPECT_NEAR(middle(item("printerReadyLine")), middle(item("selectedLine")), 1.0);

    // Tab from the dialog's "Cancel" to the list, the arrow down, Enter.
    click("choosePrinter");
    ASSERT_TRUE(popupOpened("printerSelectionDialog"));
    // Opened by a click: "Cancel" has the keyboard but shows no ring.
    QQuickItem* cancel = item("cancelPrinterSelection");
    EXPECT_TRUE(cancel->hasActiveFocus());
    EXPECT_FALSE(itemIn(cancel, QStringLiteral("focusRing"))->isVisible());
    QQuickItem* list = item("printerList");
    for (int i = 0; i < 4 && !list->hasActiveFocus(); ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(list->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(popupClosed("printerSelectionDialog"));
    EXPECT_EQ(printers().selectedPrinterName(), "Roll B");
    EXPECT_EQ(prefs->readText(SelectedPrinterKey), RollB);
    EXPECT_FALSE(shown("choiceNote"));
    EXPECT_EQ(item("statusLine")->property("text").toString(), "Ready — printing to Roll B");

    // Roll B leaves the print service's list: cards go to Roll A, and it is said.
    printers().loadPrinters();
    answerLatestListing({RollA});
    const Band vanished = band(QStringLiteral("home-chosen-printer-not-listed"));
    EXPECT_EQ(item("statusWord")->property("text").toString(), "CHECK PRINTER");
    EXPECT_EQ(vanished.text, "Printing to Roll A — the chosen printer (" + RollB + ") is not listed");
    EXPECT_EQ(vanished.colour, Theme::bandFill(Tone::Orange));
    ASSERT_TRUE(shown("choosePrinter"));
    EXPECT_EQ(prefs->readText(SelectedPrinterKey), RollB);

    // Back in the list: back to green, with no word from anyone.
    printers().loadPrinters();
    answerLatestListing({RollA, RollB});
    EXPECT_EQ(band().text, "Ready — printing to Roll B");
}

// Each switch answers a click at the middle of its track, which lies inside
// its card; a screen reader finds it by its label.
TEST_F(StatusBandView, EverySwitchAnswersAClickOnItsTrack)
{
    for (const char* name : {"startAtLogin", "keepAwake", "printsEveryCard"}) {
        SCOPED_TRACE(name);
        QQuickItem* control = item(name);
        ASSERT_TRUE(control);
        QQuickItem* track = itemIn(control, QStringLiteral("switchTrack"));
        ASSERT_TRUE(track);
        const QRectF trackInScene = track->mapRectToScene(QRectF(0, 0, track->width(), track->height()));
        const QRectF controlInScene = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        EXPECT_TRUE(controlInScene.contains(trackInScene));
        QQuickItem* card = control->parentItem();
        while (card && !card->objectName().endsWith("Card"))
            card = card->parentItem();
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).contains(trackInScene));
        EXPECT_FALSE(control->property("text").toString().isEmpty());

        const bool before = control->property("checked").toBool();
        // Right of the middle: where the thumb lands when on, far beyond
        // the first pixels that took a click before.
        clickLaidOut([track] { return track; });
        EXPECT_NE(control->property("checked").toBool(), before);
        const QPointF nearEnd = track->mapToScene(QPointF(track->width() - 6, track->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, nearEnd.toPoint());
        EXPECT_EQ(control->property("checked").toBool(), before);
    }
}
