// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "home/startup_review.h"

#include "core/log_categories.h"
#include "history/print_history.h"
#include "platform/print_service.h"
#include "printers/print_pipeline.h"

#include <QDateTime>
#include <QPointer>

StartupReview::StartupReview(PrintHistory& history, PrintService& service, QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_service(service)
{ }

void StartupReview::run()
{
    if (m_ran)
        return;
    m_ran = true;
    m_history.markAtStart(this, [this](HistoryDatabase::StartMarking found) {
        if (!found.interrupted.isEmpty())
            qCInfo(lcHistory).noquote() << (QStringLiteral("%1 print request(s) had not reached the print service when the "
                                             "station stopped; marked interrupted")
                                  .arg(found.interrupted.size()));
        if (!found.followAgain.isEmpty())
            qCInfo(lcHistory).noquote() << (QStringLiteral("following %1 job(s) that CUPS took before the station stopped")
                                  .arg(found.followAgain.size()));
        for (const PrintRecord& record : found.followAgain)
            followAgain(record);
        m_offered = std::move(found.interrupted);
        if (!m_offered.isEmpty())
            Q_EMIT offeredChanged();
        Q_EMIT reviewed(int(m_offered.size()), int(found.followAgain.size()));
    });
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
