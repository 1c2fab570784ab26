// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/startup_review.h"

#include "core/log_categories.h"
#include "history/print_history.h"
#include "platform/print_service.h"
#include "printers/print_pipeline.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QUrl>

#include <algorithm>

StartupReview::StartupReview(PrintHistory& history, PrintService& service, QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_service(service)
{ }

namespace {

// The queue a printer URL names: the service may name the same queue by
// another host or port than the station's printer list did.
QString queuePath(const QString& printerUrl)
{
    return QUrl(printerUrl).path();
}

} // namespace

void StartupReview::run()
{
    if (m_ran)
        return;
    m_ran = true;
    m_lastRunsLastId = m_history.lastId();
    const QList<PrintRecord> unanswered = m_history.unanswered();
    if (unanswered.isEmpty()) {
        finish();
        return;
    }
    m_service.listJobs(this, [this, unanswered](JobListing cups) {
        recordFoundJobs(unanswered, cups);
        finish();
    });
}

void StartupReview::recordFoundJobs(const QList<PrintRecord>& unanswered, const JobListing& cups)
{
    if (cups.error) {
        // Without CUPS's word the cards are offered, as before jobs had names:
        // a card offered that did print costs a second card, one never
        // offered costs a game its scorecard.
        qCWarning(lcHistory).noquote()
            << QStringLiteral("the print service could not say which cards it took before the station stopped (%1); "
                              "they are offered again")
                   .arg(*cups.error);
        return;
    }
    QHash<qint64, const HeldJob*> byEntry;
    for (const HeldJob& job : cups.jobs)
        if (const qint64 entry = PrintRecord::entryOfJobName(job.name)) {
            // A name found twice is the later job's: the newer one is ours.
            const HeldJob* known = byEntry.value(entry);
            if (!known || known->jobId < job.jobId)
                byEntry.insert(entry, &job);
        }
    int found = 0;
    for (const PrintRecord& record : unanswered) {
        const HeldJob* job = byEntry.value(record.id);
        // Only on the queue the entry went to: a history started again from
        // nothing reuses ids an old one gave its jobs.
        if (!job || record.printerUrl.isEmpty() || queuePath(job->printerUrl) != queuePath(record.printerUrl))
            continue;
        const bool ended = job->state == JobState::Canceled || job->state == JobState::Aborted;
        if (job->incomplete && !ended) {
            // Its document never arrived whole, so it can never print: taken
            // back, the card counts as never sent.
            m_service.cancelJob(record.printerUrl, job->jobId);
            qCInfo(lcHistory).noquote()
                << QStringLiteral("entry %1: CUPS job %2 never received its whole card; canceled it")
                       .arg(record.id)
                       .arg(job->jobId);
            continue;
        }
        if (ended) {
            // Canceled or aborted before it printed (taken back by an earlier
            // start, or by CUPS when its document never came): the card was
            // not printed, so it stays what it is, offered once.
            qCInfo(lcHistory).noquote()
                << QStringLiteral("entry %1: CUPS job %2 ended %3 without printing")
                       .arg(record.id)
                       .arg(job->jobId)
                       .arg(PrintPipeline::stateName(job->state));
            continue;
        }
        m_history.recordFound(m_history.ticketFor(record.id), job->jobId, PrintPipeline::stateName(job->state));
        ++found;
    }
    if (found)
        qCInfo(lcHistory).noquote()
            << QStringLiteral("%1 card(s) the station had sent when it stopped were found in CUPS by their job names")
                   .arg(found);
}

void StartupReview::finish()
{
    std::optional<HistoryDatabase::StartMarking> found = m_history.markAtStart(m_lastRunsLastId);
    if (!found)
        return;
    if (!found->interrupted.isEmpty())
        qCInfo(lcHistory).noquote() << (QStringLiteral("%1 print request(s) had not reached the print service when the "
                                                       "station stopped; marked interrupted")
                                            .arg(found->interrupted.size()));
    if (!found->followAgain.isEmpty())
        qCInfo(lcHistory).noquote() << (QStringLiteral("following %1 job(s) that CUPS took before the station stopped")
                                            .arg(found->followAgain.size()));
    if (!found->unconfirmed.isEmpty())
        qCInfo(lcHistory).noquote() << (QStringLiteral("%1 print request(s) left to another station were never "
                                                       "confirmed printed; offered again")
                                            .arg(found->unconfirmed.size()));
    for (const PrintRecord& record : found->followAgain)
        followAgain(record);
    // A card another station never confirmed may not have printed either.
    m_offered = std::move(found->interrupted) + std::move(found->unconfirmed);
    std::sort(m_offered.begin(), m_offered.end(),
              [](const PrintRecord& a, const PrintRecord& b) { return a.id < b.id; });
    m_notApproved = std::move(found->notApproved);
    if (!m_offered.isEmpty())
        Q_EMIT offeredChanged();
    if (!m_notApproved.isEmpty())
        Q_EMIT notApprovedFound();
    Q_EMIT reviewed(int(m_offered.size()), int(found->followAgain.size()));
}

void StartupReview::followAgain(const PrintRecord& record)
{
    // The day counts from when the request arrived, not from this start: a
    // station restarted every hour must not follow a job for ever.
    const qint64 left = qint64(HistoryDatabase::FollowAgainHours) * 3600 * 1000
        - record.arrivedAt.msecsTo(QDateTime::currentDateTimeUtc());
    const PrintHistory::Ticket ticket = m_history.ticketFor(record.id);
    QPointer<PrintHistory> history(&m_history);
    m_service.followJob(record.printerUrl, record.cupsJobId, qMax<qint64>(left, 0), this,
                        [history, ticket](const JobReport& report) {
                            if (history)
                                history->recordJobState(ticket, PrintPipeline::stateName(report.state),
                                                        QDateTime::currentDateTimeUtc());
                        });
}

QList<PrintRecord> StartupReview::takeOffered()
{
    QList<PrintRecord> taken = std::exchange(m_offered, {});
    if (!taken.isEmpty())
        Q_EMIT offeredChanged();
    return taken;
}

void StartupReview::dismissOffer()
{
    if (m_offered.isEmpty())
        return;
    qCInfo(lcHistory).noquote() << (QStringLiteral("%1 interrupted card(s) dismissed; not printed").arg(m_offered.size()));
    m_offered.clear();
    Q_EMIT offeredChanged();
}
