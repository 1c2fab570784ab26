// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "desk/card_dispatch.h"
#include "diagnostic_capture.h"
#include "manual_timers.h"
#include "platform/preferences_store.h"
#include "printer_state_on_fake.h"
#include "printers/selected_printer_key.h"
#include "scorecard/scorecard_renderer.h"
#include "shown_notices.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// Without a name the entry is left out altogether, not written as null or empty, and the printer
// is then shown by its URL.
Json record(const char* url, const char* name = nullptr)
{
    Json r{{"url", url}};
    if (name)
        r["name"] = name;
    return r;
}

// Runs the dispatch and its view against a fake print service. The tests play the service's part
// themselves: they start a listing or a job, then answer it by its position in `service.listings`
// or `service.jobs`.
class PrinterStateTest : public ::testing::Test, protected PrinterStateOnFake
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes straight to the preferences, past the dispatch, as if an earlier session had left the
    // choice there.
    void storeUrl(const QString& url)
    {
        prefs->writeText(SelectedPrinterKey, url);
        prefs->flush();
    }

    // What a fresh start would read from the file.
    std::optional<QString> storedUrl()
    {
        prefs->flush();
        // A second store on the same file cannot see what `prefs` holds only in memory, hence the
        // flush before it.
        return PreferencesStore(prefsFile()).readText(SelectedPrinterKey);
    }

    // Starts a listing and waits until it reaches the print service.
    size_t startListing()
    {
        // The new request will land at this position, so the count taken beforehand is also the
        // index to answer. With two listings already made, the third is number 2.
        const size_t before = service.listings.size();
        state->loadPrinters();
        // The busy mark is set at once, while the request itself may reach the service only after
        // the event loop has run.
        EXPECT_TRUE(state->isLoadingPrinters());
        EXPECT_TRUE(QTest::qWaitFor([&] { return service.listings.size() > before; }));
        return before;
    }

    void load(std::vector<Json> records)
    {
        // The answer takes effect within the call, so the loading mark must be off directly
        // afterwards without waiting.
        service.answerListing(startListing(), PrinterListing{std::nullopt, std::move(records)});
        EXPECT_FALSE(state->isLoadingPrinters());
    }

    // The `::` is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    QStringList drainNotices() { return ::drainNotices(notices, timers); }

    // Gives an empty text when no printer is selected, so a test can compare without checking the
    // pointer first.
    QString selectedUrl() const { return state->selectedPrinter() ? state->selectedPrinter()->url : QString(); }
};

using Standing = CardDispatch::ChoiceStanding;

struct ChoiceCase
{
    const char* what;
    // `std::nullopt` means that nothing was ever stored. The same value is expected back from the
    // file after loading.
    std::optional<QString> stored;
    const char* expected;
    Standing standing;
};

TEST_F(PrinterStateTest, ChoosesOnLoadByStoredUrlAndLeavesTheStoredUrlAlone)
{
    // clang-format off
    const std::vector<ChoiceCase> cases = {
        {"nothing stored: the first", std::nullopt, "ipp://h/printers/a", Standing::FirstListed},
        {"stored URL listed: that printer", QString("ipp://h/printers/b"), "ipp://h/printers/b", Standing::Chosen},
        {"stored URL differs in letter case only: the first", QString("ipp://h/printers/B"), "ipp://h/printers/a",
         Standing::ChosenNotListed},
        {"stored URL of a removed printer: the first", QString("ipp://h/printers/gone"), "ipp://h/printers/a",
         Standing::ChosenNotListed},
    };
    // clang-format on
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a station that knows nothing of the one before, so the file goes first
        // and the objects are then built anew.
        QFile::remove(prefsFile());
        reset();
        if (c.stored)
            storeUrl(*c.stored);
        load({record("ipp://h/printers/a", "A"), record("ipp://h/printers/b", "B"), record("ipp://h/printers/c")});
        ASSERT_EQ(state->printers().size(), 3u);
        // The third record has no name.
        EXPECT_EQ(state->printers()[2].name, "ipp://h/printers/c");
        EXPECT_EQ(selectedUrl(), c.expected);
        EXPECT_EQ(state->printers()[size_t(state->selectedIndex())].url, c.expected);
        // Falling back to the first printer must not overwrite the stored URL, or a printer
        // missing from one listing would be forgotten for good. With nothing stored, the automatic
        // pick is not stored either.
        EXPECT_EQ(storedUrl(), c.stored);
        EXPECT_EQ(state->choiceStanding(), c.standing);
        // `*c.stored` is reached only for `ChosenNotListed`, and the cases with that standing have
        // a stored URL.
        EXPECT_EQ(state->unlistedChoice(), c.standing == Standing::ChosenNotListed ? *c.stored : QString());
    }
}

// The rule picks another printer on a new list, never in silence: the
// change stands said until a person chooses, and choosing ends it.
TEST_F(PrinterStateTest, APrinterTakenByTheRuleInsteadOfTheOneUsedIsSaidUntilSomeoneChooses)
{
    load({record("ipp://h/printers/a", "A"), record("ipp://h/printers/b", "B")});
    EXPECT_EQ(state->choiceStanding(), Standing::FirstListed);
    // The same first printer again: nothing changed.
    load({record("ipp://h/printers/a", "A"), record("ipp://h/printers/c", "C")});
    EXPECT_EQ(state->choiceStanding(), Standing::FirstListed);
    // Listed in another order: cards would now go to B.
    load({record("ipp://h/printers/b", "B"), record("ipp://h/printers/a", "A")});
    EXPECT_EQ(selectedUrl(), "ipp://h/printers/b");
    EXPECT_EQ(state->choiceStanding(), Standing::FirstListedChanged);
    EXPECT_EQ(state->replacedPrinterName(), "A");
    // Still said on the next refresh, though B stays first.
    load({record("ipp://h/printers/b", "B"), record("ipp://h/printers/a", "A")});
    EXPECT_EQ(state->choiceStanding(), Standing::FirstListedChanged);
    // B is already selected, yet picking it still counts: the standing becomes `Chosen`, the
    // replaced name is cleared and B's URL is stored, as the check further down confirms.
    state->choosePrinter(0);
    EXPECT_EQ(state->choiceStanding(), Standing::Chosen);
    EXPECT_EQ(state->replacedPrinterName(), QString());

    // The chosen printer vanishes, then comes back.
    load({record("ipp://h/printers/a", "A")});
    // A is used for now, but the stored choice is still B. That is why B is taken up again when it
    // returns, though it is now second in the list.
    EXPECT_EQ(state->choiceStanding(), Standing::ChosenNotListed);
    EXPECT_EQ(state->unlistedChoice(), "ipp://h/printers/b");
    EXPECT_EQ(storedUrl(), QString("ipp://h/printers/b"));
    load({record("ipp://h/printers/a", "A"), record("ipp://h/printers/b", "B")});
    EXPECT_EQ(selectedUrl(), "ipp://h/printers/b");
    EXPECT_EQ(state->choiceStanding(), Standing::Chosen);
}

TEST_F(PrinterStateTest, EmptyListKeepsTheChoiceAndPrintingStillGoesThere)
{
    load({record("ipp://h/printers/a", "A"), record("ipp://h/printers/b", "B")});
    state->choosePrinter(1);
    load({});
    EXPECT_TRUE(state->printers().empty());
    EXPECT_EQ(selectedUrl(), "ipp://h/printers/b");
    // The selection and its place in the list are separate: the printer is still selected while
    // the index is -1, so the index must be checked before it is used on the list.
    EXPECT_EQ(state->selectedIndex(), -1);
    EXPECT_TRUE(state->hasSelectedPrinter());
    EXPECT_EQ(state->selectedPrinterName(), "B");

    // With no printers to offer, the view gives this notice, even though one is still selected.
    view->openPrinterDialog();
    EXPECT_EQ(drainNotices(), QStringList{"orange: No printers available. Please refresh the printer list."});

    state->printSample();
    ASSERT_EQ(service.jobs.size(), 1u);
    EXPECT_EQ(service.jobs[0].request.printerUrl, "ipp://h/printers/b");
}

TEST_F(PrinterStateTest, FailedListingKeepsTheListEndsLoadingAndSaysWhy)
{
    load({record("ipp://h/printers/a", "A"), record("ipp://h/printers/b", "B")});
    state->choosePrinter(1);

    // Two ways to fail: the service reports an error, or one record cannot be read. In the second,
    // the good record "x" is dropped as well, as a listing is taken whole or not at all.
    const std::vector<std::pair<PrinterListing, QString>> failures = {
        {PrinterListing{QString("Connection refused"), {}}, "Failed to load printers: Connection refused"},
        {PrinterListing{std::nullopt, {record("ipp://h/printers/x"), Json{{"url", "u"}, {"name", 7}}}},
         "Failed to load printers: printer record: \"name\" is not a text"},
    };
    for (const auto& [listing, line] : failures) {
        // Made anew for each failure, as is the spy below, so each round sees its own line and its
        // own signal.
        DiagnosticCapture diagnostics;
        QSignalSpy loaded(state.get(), &CardDispatch::printersLoaded);
        service.answerListing(startListing(), listing);
        EXPECT_FALSE(state->isLoadingPrinters());
        // The signal also ends a failed listing, so whoever waits for it is not left hanging.
        EXPECT_EQ(loaded.count(), 1);
        EXPECT_EQ(diagnostics.lines, QStringList{line});
        ASSERT_EQ(state->printers().size(), 2u);
        EXPECT_EQ(selectedUrl(), "ipp://h/printers/b");
        EXPECT_EQ(state->selectedIndex(), 1);
    }
}

TEST_F(PrinterStateTest, DialogChoiceIsStoredAndCancelChangesNothing)
{
    load({record("ipp://h/printers/a", "A"), record("ipp://h/printers/b", "B")});
    QSignalSpy requested(view.get(), &PrinterState::printerSelectionDialogRequested);
    QSignalSpy finished(view.get(), &PrinterState::printerSelectionDialogFinished);

    view->openPrinterDialog();
    EXPECT_EQ(requested.count(), 1);
    // -1 stands for cancel. The dialog is finished at once, as there is nothing to store.
    view->closePrinterDialog(-1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(selectedUrl(), "ipp://h/printers/a");
    EXPECT_EQ(storedUrl(), std::nullopt);

    view->openPrinterDialog();
    view->closePrinterDialog(1);
    // The choice holds immediately, before it has been written. Only the finished signal waits for
    // the disk.
    EXPECT_EQ(selectedUrl(), "ipp://h/printers/b");
    // Finished only once the choice is on disk.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }));
    EXPECT_EQ(storedUrl(), QString("ipp://h/printers/b"));
    EXPECT_TRUE(drainNotices().isEmpty());

    // The drop-down: no entry does nothing; an entry is chosen and stored.
    state->choosePrinter(-1);
    EXPECT_EQ(selectedUrl(), "ipp://h/printers/b");
    state->choosePrinter(0);
    EXPECT_EQ(selectedUrl(), "ipp://h/printers/a");
    // This path has no finished signal to wait for, so the file is read again until the URL
    // appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedUrl() == QString("ipp://h/printers/a"); }));
}

TEST_F(PrinterStateTest, PrintersSharingANameAreAllShownSelectedButPrintingUsesTheChosenUrl)
{
    load({record("ipp://h/printers/a", "Roll"), record("ipp://h/printers/b", "Roll"),
          record("ipp://h/printers/c", "Other")});
    // Picks the second "Roll". Row 0 is marked too, because the marks go by name, while the job
    // further down goes by URL and reaches `b` alone.
    view->closePrinterDialog(1);
    const PrinterListModel& list = *view->printerList();
    EXPECT_TRUE(list.isSelected(0));
    EXPECT_TRUE(list.isSelected(1));
    EXPECT_FALSE(list.isSelected(2));
    // The rows run from 0 to 2, so 3 lies past the end and must simply read as not selected.
    EXPECT_FALSE(list.isSelected(3));
    state->printSample();
    ASSERT_EQ(service.jobs.size(), 1u);
    EXPECT_EQ(service.jobs[0].request.printerUrl, "ipp://h/printers/b");
}

// The list the views read: one row per printer by the role names QML uses,
// and the "is selected" marks follow every change of choice, announced as a
// change of that role only.
TEST_F(PrinterStateTest, TheListModelMarksFollowTheChoice)
{
    load({record("ipp://h/printers/a", "Roll"), record("ipp://h/printers/b"), record("ipp://h/printers/c", "Roll")});
    PrinterListModel& list = *view->printerList();
    ASSERT_EQ(list.count(), 3);
    const QHash<int, QByteArray> roles = list.roleNames();
    // Draws each row as "name url", with a star when it is marked. The roles are looked up by
    // name, as a view would, so their numbers can change without breaking the test.
    auto shown = [&] {
        QStringList rows;
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex index = list.index(row);
            rows << QStringLiteral("%1 %2%3").arg(list.data(index, roles.key("name")).toString(),
                                                  list.data(index, roles.key("url")).toString(),
                                                  list.data(index, roles.key("isSelected")).toBool() ? " *" : "");
        }
        return rows.join(" | ");
    };
    // The first printer is selected by default. The third shares its name and is therefore marked
    // as well.
    EXPECT_EQ(shown(), "Roll ipp://h/printers/a * | ipp://h/printers/b ipp://h/printers/b | Roll ipp://h/printers/c *");

    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    state->choosePrinter(1);
    EXPECT_EQ(shown(), "Roll ipp://h/printers/a | ipp://h/printers/b ipp://h/printers/b * | Roll ipp://h/printers/c");
    // One signal is enough although three marks change: rows 0 and 2 lose theirs and row 1 gains
    // one. Its third argument, index 2, is the list of changed roles.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{roles.key("isSelected")});

    // An empty listing empties the list; the choice stands but marks nothing.
    QSignalSpy counted(&list, &PrinterListModel::countChanged);
    // The choice survives without a row to show it on.
    load({});
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_EQ(selectedUrl(), "ipp://h/printers/b");
}

// No listing is loaded, so nothing is selected. Both ways of printing must stop before the busy
// mark is set, since no answer would ever come to clear it. Each attempt gives its own notice.
TEST_F(PrinterStateTest, NothingIsSentWithoutAPrinter)
{
    QSignalSpy printing(state.get(), &CardDispatch::isPrintingChanged);
    state->printSample();
    state->print(CardRequest{Game::sample()});
    EXPECT_TRUE(service.jobs.empty());
    EXPECT_EQ(printing.count(), 0);
    EXPECT_EQ(drainNotices(),
              (QStringList{"orange: Please select a printer first", "orange: Please select a printer first"}));
}

TEST_F(PrinterStateTest, TheJobIsOneCardPageWhateverFormatTheServiceAsksWith)
{
    load({record("ipp://h/printers/a", "A")});
    state->printSample();
    ASSERT_EQ(service.jobs.size(), 1u);
    const PrintJobRequest& job = service.jobs[0].request;
    EXPECT_EQ(job.printerUrl, "ipp://h/printers/a");
    EXPECT_EQ(job.name, "Card"); // no history: no entry to name it after
    EXPECT_DOUBLE_EQ(job.format.width, 204.0944881889764);
    EXPECT_DOUBLE_EQ(job.format.height, 566.9291338582677);
    EXPECT_EQ(job.format.marginLeft + job.format.marginTop + job.format.marginRight + job.format.marginBottom, 0.0);

    const PageFormat a4{595.28, 841.89, 72, 72, 72, 72};
    // The document is a function that the service calls with a page format. It is given a bigger
    // page with margins here, and the result must still have the card's own size.
    const QByteArray pdf = service.jobs[0].document(a4);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    static const QRegularExpression mediaBox(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])");
    // Latin-1 maps each byte to one character, so the binary parts of the PDF do not disturb the
    // search.
    const auto m = mediaBox.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    // The tolerance allows for the rounding of numbers written into the PDF.
    EXPECT_NEAR(m.captured(1).toDouble(), 204.094, 0.01);
    EXPECT_NEAR(m.captured(2).toDouble(), 566.929, 0.01);
    // "/Type /Page" is also the beginning of "/Type /Pages", the page tree's own entry. Taking
    // those away leaves the real pages, of which there must be one.
    EXPECT_EQ(pdf.count("/Type /Page") - pdf.count("/Type /Pages"), 1);
}

TEST_F(PrinterStateTest, EachAnswerGivesItsNoticeAndClearsTheBusyMark)
{
    load({record("ipp://h/printers/a", "Roll A")});
    // The last answer refuses the job without a reason, and the notice then supplies a general
    // one.
    const std::vector<std::pair<PrintOutcome, QString>> answers = {
        {PrintOutcome{true, std::nullopt}, "green: Document printed successfully to Roll A!"},
        {PrintOutcome{false, QString("client-error-not-possible")}, "red: Error printing: client-error-not-possible"},
        {PrintOutcome{false, std::nullopt}, "red: Error printing: The printer did not accept the document"},
    };
    for (size_t i = 0; i < answers.size(); ++i) {
        // A new spy each round keeps the expected count at 1, while the jobs add up, so round `i`
        // answers job `i`.
        QSignalSpy finished(state.get(), &CardDispatch::printFinished);
        state->printSample();
        EXPECT_TRUE(state->isPrinting());
        service.answerJob(i, answers[i].first);
        EXPECT_FALSE(state->isPrinting());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(drainNotices(), QStringList{answers[i].second});
    }
}

TEST_F(PrinterStateTest, BackToBackJobsReachTheServiceInOrderAndTheFirstAnswerClearsTheMark)
{
    load({record("ipp://h/printers/a", "Roll A"), record("ipp://h/printers/b", "Roll B")});
    Game first = Game::sample();
    first.name = "First";
    state->print(CardRequest{first});
    // The choice changes between the two jobs while the first is still unanswered. Each job must
    // keep the printer that was chosen when it was sent.
    state->choosePrinter(1);
    state->print(CardRequest{Game::sample()});
    ASSERT_EQ(service.jobs.size(), 2u);
    EXPECT_EQ(service.jobs[0].request.printerUrl, "ipp://h/printers/a");
    EXPECT_EQ(service.jobs[1].request.printerUrl, "ipp://h/printers/b");

    service.answerJob(0, PrintOutcome{true, std::nullopt});
    // The mark does not count jobs: it is off after the first answer although the second job is
    // still open, and the second answer leaves it off.
    EXPECT_FALSE(state->isPrinting());
    // The notice names the printer the job went to, not the one chosen since.
    EXPECT_EQ(drainNotices(), QStringList{"green: Document printed successfully to Roll A!"});
    service.answerJob(1, PrintOutcome{true, std::nullopt});
    EXPECT_EQ(drainNotices(), QStringList{"green: Document printed successfully to Roll B!"});
    EXPECT_FALSE(state->isPrinting());
}

// A printer that cannot print now still takes the job; the green notice
// would say the card printed while it waits in the queue.
TEST_F(PrinterStateTest, AJobTakenByAPrinterThatCannotPrintIsQueuedNotPrinted)
{
    load({record("ipp://h/printers/a", "Roll A")});
    state->printSample();
    // The job is accepted, but the answer carries a problem, which makes the notice orange instead
    // of green.
    service.answerJob(0, PrintOutcome{true, std::nullopt, 7, "the printer is paused"});
    EXPECT_FALSE(state->isPrinting());
    EXPECT_EQ(drainNotices(),
              QStringList{"orange: Document queued on Roll A but not printed yet: the printer is paused"});
    // The same problem reported again while it waits is no news; another is.
    service.reportJob(0, JobReport{JobState::Pending, {}, "the printer is paused", false});
    EXPECT_TRUE(drainNotices().isEmpty());
    service.reportJob(0, JobReport{JobState::Pending, {}, "out of paper", false});
    EXPECT_EQ(drainNotices(), QStringList{"red: Championship Final is waiting on Roll A: out of paper"});
}

// The reports are delivered in order, after the job has been accepted. The notices listed are
// those that come on top of the green one for the acceptance.
struct FollowCase
{
    const char* what;
    std::vector<JobReport> reports;
    QStringList notices;
};

// A notice depends on what was said before, not on the report alone. "out of paper" twice gives
// one notice; once it has cleared, the same text is news again. A completed job earns a second
// green line only if a problem had been told, and a cancel after a stop adds nothing.
TEST_F(PrinterStateTest, WhatBecomesOfATakenJobIsToldOnceAndOnlyWhenItIsNews)
{
    const QString failed = "red: Printing failed on Roll A for Championship Final: ";
    const QString waiting = "red: Championship Final is waiting on Roll A: ";
    // clang-format off
    const std::vector<FollowCase> cases = {
        {"completes: nothing more",
         {{JobState::Processing, {}, {}, false}, {JobState::Completed, {}, {}, true}},
         {}},
        {"aborted: told once",
         {{JobState::Processing, {}, {}, false},
          {JobState::Aborted, "the print service aborted the job (aborted-by-system)", {}, true}},
         {failed + "the print service aborted the job (aborted-by-system)"}},
        {"stopped, then canceled: one failure notice",
         {{JobState::Stopped, "the job was stopped", {}, false}, {JobState::Canceled, "the job was canceled", {}, true}},
         {failed + "the job was stopped"}},
        {"a problem while it waits, cleared, and back",
         {{JobState::Pending, {}, "out of paper", false},
          {JobState::Pending, {}, "out of paper", false},
          {JobState::Pending, {}, {}, false},
          {JobState::Pending, {}, "out of paper", false},
          {JobState::Completed, {}, {}, true}},
         {waiting + "out of paper", waiting + "out of paper",
          "green: Championship Final printed after the printer resumed"}},
        {"the queue is paused while the card waits",
         {{JobState::Pending, {}, "the printer is paused", false}},
         {waiting + "the printer is paused"}},
    };
    // clang-format on
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a new dispatch and no old jobs, so its only job is number 0.
        reset();
        service.jobs.clear();
        load({record("ipp://h/printers/a", "Roll A")});
        state->printSample();
        service.answerJob(0, PrintOutcome{true, std::nullopt, 3, {}});
        // Also empties the queue, so that the last check sees only what the reports caused.
        EXPECT_EQ(drainNotices(), QStringList{"green: Document printed successfully to Roll A!"});
        for (const JobReport& report : c.reports)
            service.reportJob(0, report);
        EXPECT_EQ(drainNotices(), c.notices);
    }
}

TEST_F(PrinterStateTest, APrinterProblemStaysOnTheChosenPrinterUntilItClears)
{
    load({record("ipp://h/printers/a", "Roll A"), record("ipp://h/printers/b", "Roll B")});
    QSignalSpy changed(state.get(), &CardDispatch::printerProblemChanged);
    service.reportCondition("ipp://h/printers/b", "paper jam");
    // Printer `b` is not the chosen one, so its jam is not shown, but it is remembered: it appears
    // as soon as `b` is chosen.
    EXPECT_EQ(state->printerProblem(), "");
    service.reportCondition("ipp://h/printers/a", "out of paper");
    EXPECT_EQ(state->printerProblem(), "out of paper");
    EXPECT_GE(changed.count(), 1);
    state->choosePrinter(1);
    EXPECT_EQ(state->printerProblem(), "paper jam");
    service.reportCondition("ipp://h/printers/b", "");
    EXPECT_EQ(state->printerProblem(), "");
    state->choosePrinter(0);
    // The first printer never reported itself fine, so its old problem returns together with the
    // choice.
    EXPECT_EQ(state->printerProblem(), "out of paper");
    // Only what the service reports: no notice of its own.
    EXPECT_TRUE(drainNotices().isEmpty());
}

TEST_F(PrinterStateTest, LateAnswersAfterTheSessionEndedChangeNothing)
{
    load({record("ipp://h/printers/a", "Roll A")});
    state->printSample();
    // Leaves both a job and a listing unanswered when the session ends, so that there is something
    // to arrive late.
    const size_t listing = startListing();
    state->end();

    // The spies are set up after `end`, so the signals from starting the job and the listing are
    // not counted.
    QSignalSpy printers(state.get(), &CardDispatch::printersChanged);
    QSignalSpy loading(state.get(), &CardDispatch::isLoadingPrintersChanged);
    QSignalSpy printing(state.get(), &CardDispatch::isPrintingChanged);
    DiagnosticCapture diagnostics;
    QSignalSpy problem(state.get(), &CardDispatch::printerProblemChanged);
    // Each kind of late news is tried: a failed answer, an aborted job, a printer problem and a
    // listing. Before the end, each of them would have changed the state or given a notice.
    service.answerJob(0, PrintOutcome{false, QString("late")});
    service.reportJob(0, JobReport{JobState::Aborted, "the job was canceled", {}, true});
    service.reportCondition("ipp://h/printers/a", "paper jam");
    service.answerListing(listing, {record("ipp://h/printers/z", "Z")});
    EXPECT_EQ(problem.count(), 0);
    EXPECT_EQ(printers.count() + loading.count() + printing.count(), 0);
    // The mark stays as it was when the session ended, because the late answer no longer clears
    // it.
    EXPECT_TRUE(state->isPrinting());
    // The late listing also holds one printer, so the size alone would not tell them apart; the
    // silent `printersChanged` spy above shows that the list was not replaced.
    EXPECT_EQ(state->printers().size(), 1u);
    EXPECT_TRUE(drainNotices().isEmpty());
    EXPECT_TRUE(diagnostics.lines.isEmpty());
}

} // namespace
