// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/print_history.h"

#include "core/log_categories.h"
#include "history/history_database.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

// Lives on the history's thread and reads the file there, over a connection
// of its own.
class HistoryWorker : public QObject
{
public:
    explicit HistoryWorker(QString path)
        : m_database(std::move(path))
    { }

    // Null, with why in `unavailable`, when the history cannot be read:
    // `writerProblem` is why the writer could not open it (empty: it did).
    const HistoryDatabase* database(const QString& writerProblem, QString* unavailable)
    {
        if (!writerProblem.isEmpty()) {
            *unavailable = writerProblem;
            return nullptr;
        }
        if (!m_tried) {
            m_tried = true;
            if (!m_database.open(HistoryDatabase::Role::Reader))
                m_problem = m_database.error();
        }
        *unavailable = m_problem;
        return m_problem.isEmpty() ? &m_database : nullptr;
    }

private:
    HistoryDatabase m_database;
    QString m_problem;
    bool m_tried = false;
};

PrintHistory::PrintHistory(const QString& path, QObject* parent)
    : QObject(parent)
    , m_writer(path)
{
    m_worker = new HistoryWorker(path);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("print history"));
    m_thread.start(QThread::LowPriority);
}

PrintHistory::~PrintHistory()
{
    m_thread.quit();
    m_thread.wait();
}

QString PrintHistory::pathBeside(const QString& preferencesFile)
{
    return QFileInfo(preferencesFile).dir().filePath(QStringLiteral("print-history.sqlite"));
}

void PrintHistory::post(std::function<void(HistoryWorker&)> job)
{
    HistoryWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, job = std::move(job)] { job(*worker); }, Qt::QueuedConnection);
}

bool PrintHistory::writable()
{
    // Opened on first use, on the thread that records, before any read: the
    // file is checked, upgraded or moved aside once, by one connection. The
    // desktop station's start uses it at once (StartupReview), so the first
    // card does not wait for the check.
    if (!m_tried) {
        m_tried = true;
        if (!m_writer.open()) {
            m_unavailable = m_writer.error();
            qCWarning(lcHistory).noquote()
                << QStringLiteral("%1 could not be opened (%2); print requests are not recorded")
                       .arg(m_writer.path(), m_unavailable);
        } else {
            m_writer.prune(QDateTime::currentDateTimeUtc());
        }
    }
    return m_writer.isOpen();
}

void PrintHistory::announceChange()
{
    // One signal for a burst of writes: each listener reads the whole list.
    if (m_changeAnnounced)
        return;
    m_changeAnnounced = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changeAnnounced = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

PrintHistory::Ticket PrintHistory::recordRequest(const PrintRecord& record)
{
    if (!writable())
        return 0;
    const qint64 id = m_writer.insert(record);
    if (!id) {
        qCWarning(lcHistory).noquote() << QStringLiteral("a print request could not be recorded: ") + m_writer.error();
        return 0;
    }
    // Keeping the limits on every hundredth entry is enough, and keeps the
    // delete off the path of every card; it runs once the card's call is
    // over (a few milliseconds on a full history).
    if (++m_insertsSincePrune >= 100) {
        m_insertsSincePrune = 0;
        QMetaObject::invokeMethod(
            this, [this] { m_writer.prune(QDateTime::currentDateTimeUtc()); }, Qt::QueuedConnection);
    }
    announceChange();
    return Ticket(id);
}

void PrintHistory::recordAnswer(Ticket ticket, int cupsJobId, PrintRecord::Outcome outcome, const QString& text,
                                const QString& remark)
{
    if (!ticket || !writable())
        return;
    if (!m_writer.recordAnswer(qint64(ticket), cupsJobId, outcome, text, remark)) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("the answer for entry %1 could not be recorded: %2").arg(ticket).arg(m_writer.error());
        return;
    }
    announceChange();
}

void PrintHistory::remove(Ticket ticket)
{
    if (!ticket || !writable())
        return;
    if (!m_writer.remove(qint64(ticket))) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("entry %1 could not be removed: %2").arg(ticket).arg(m_writer.error());
        return;
    }
    announceChange();
}

void PrintHistory::recordSent(Ticket ticket, const QString& printerName, const QString& printerUrl,
                              const QString& route)
{
    if (!ticket || !writable() || !m_writer.recordSent(qint64(ticket), printerName, printerUrl, route))
        return;
    announceChange();
}

void PrintHistory::recordJobState(Ticket ticket, const QString& state, const QDateTime& at)
{
    if (!ticket || !writable() || !m_writer.recordJobState(qint64(ticket), state, at))
        return;
    announceChange();
}

void PrintHistory::recordGap(const QDateTime& from, const QDateTime& to, const QString& reason)
{
    if (!writable())
        return;
    if (!m_writer.insertGap(HistoryGap{0, from, to, reason})) {
        qCWarning(lcHistory).noquote() << QStringLiteral("a gap could not be recorded: ") + m_writer.error();
        return;
    }
    announceChange();
}

qint64 PrintHistory::lastId()
{
    return writable() ? m_writer.lastId() : 0;
}

QList<PrintRecord> PrintHistory::unanswered()
{
    return writable() ? m_writer.unanswered(QDateTime::currentDateTimeUtc()) : QList<PrintRecord>();
}

void PrintHistory::recordFound(Ticket ticket, int cupsJobId, const QString& jobState)
{
    if (!ticket || !writable()
        || !m_writer.recordFound(qint64(ticket), cupsJobId, jobState, QDateTime::currentDateTimeUtc()))
        return;
    announceChange();
}

std::optional<HistoryDatabase::StartMarking> PrintHistory::markAtStart(qint64 upTo)
{
    if (!writable())
        return std::nullopt;
    std::optional<HistoryDatabase::StartMarking> found = m_writer.markAtStart(QDateTime::currentDateTimeUtc(), upTo);
    if (!found) {
        qCWarning(lcHistory).noquote() << QStringLiteral("unfinished entries could not be looked at: ")
                + m_writer.error();
        return std::nullopt;
    }
    if (!found->interrupted.isEmpty())
        announceChange();
    return found;
}

void PrintHistory::list(int limit, QObject* context, std::function<void(QList<PrintRecord>, QString)> done)
{
    listWithGaps(limit, context,
                 [done = std::move(done)](QList<PrintRecord> records, QList<HistoryGap>, QString unavailable) {
                     done(std::move(records), std::move(unavailable));
                 });
}

void PrintHistory::listWithGaps(int limit, QObject* context,
                                std::function<void(QList<PrintRecord>, QList<HistoryGap>, QString)> done)
{
    // Answers travel through this object, which lives on the caller's
    // thread; the context is checked there, where it can be destroyed.
    writable();
    QPointer<PrintHistory> self(this);
    QPointer<QObject> ctx(context);
    post([=, writerProblem = m_unavailable](HistoryWorker& w) {
        QString unavailable;
        const HistoryDatabase* db = w.database(writerProblem, &unavailable);
        QList<PrintRecord> records = db ? db->list(limit) : QList<PrintRecord>();
        // A list cut at `limit` shows the gaps of the time it covers.
        const QDateTime since = limit > 0 && records.size() >= limit ? records.back().arrivedAt : QDateTime();
        QList<HistoryGap> gaps = db ? db->gaps(since) : QList<HistoryGap>();
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [ctx, done, records = std::move(records), gaps = std::move(gaps), unavailable] {
                    if (ctx)
                        done(records, gaps, unavailable);
                },
                Qt::QueuedConnection);
    });
}

void PrintHistory::find(qint64 id, QObject* context, std::function<void(std::optional<PrintRecord>)> done)
{
    writable();
    QPointer<PrintHistory> self(this);
    QPointer<QObject> ctx(context);
    post([=, writerProblem = m_unavailable](HistoryWorker& w) {
        QString unavailable;
        const HistoryDatabase* db = w.database(writerProblem, &unavailable);
        std::optional<PrintRecord> record = db ? db->find(id) : std::nullopt;
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [ctx, done, record = std::move(record)] {
                    if (ctx)
                        done(record);
                },
                Qt::QueuedConnection);
    });
}

void PrintHistory::flush()
{
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
}
