// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "history/print_history.h"

#include "core/log_categories.h"
#include "history/history_database.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>

// Lives on the history's thread and owns the database there.
class HistoryWorker : public QObject
{
public:
    explicit HistoryWorker(QString path)
        : m_database(std::move(path))
    { }

    HistoryDatabase& database()
    {
        if (!m_tried) {
            m_tried = true;
            if (!m_database.open())
                qCWarning(lcHistory).noquote()
                    << QStringLiteral("%1 could not be opened (%2); print requests are not recorded")
                           .arg(m_database.path(), m_database.error());
            else
                m_database.prune(QDateTime::currentDateTimeUtc());
        }
        return m_database;
    }

    QHash<PrintHistory::Ticket, qint64> ids;
    int insertsSincePrune = 0;

private:
    HistoryDatabase m_database;
    bool m_tried = false;
};

namespace {

// Runs on the history's thread: the screens hear of the change on theirs,
// unless the history is gone by then.
void announceChange(const QPointer<PrintHistory>& self)
{
    if (self)
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    Q_EMIT self->changed();
            },
            Qt::QueuedConnection);
}

} // namespace

PrintHistory::PrintHistory(const QString& path, QObject* parent)
    : QObject(parent)
{
    m_worker = new HistoryWorker(path);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("print history"));
    m_thread.start(QThread::LowPriority);
}

PrintHistory::~PrintHistory()
{
    // What was asked is written before the station ends.
    flush();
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

PrintHistory::Ticket PrintHistory::recordRequest(const PrintRecord& record)
{
    const Ticket ticket = m_nextTicket++;
    QPointer<PrintHistory> self(this);
    post([ticket, record, self](HistoryWorker& w) {
        HistoryDatabase& db = w.database();
        if (!db.isOpen())
            return;
        const qint64 id = db.insert(record);
        if (!id) {
            qCWarning(lcHistory).noquote() << QStringLiteral("a print request could not be recorded: ") + db.error();
            return;
        }
        w.ids.insert(ticket, id);
        // Keeping the limits on every hundredth entry is enough, and keeps
        // the delete off the path of every card.
        if (++w.insertsSincePrune >= 100) {
            w.insertsSincePrune = 0;
            db.prune(QDateTime::currentDateTimeUtc());
        }
        announceChange(self);
    });
    return ticket;
}

void PrintHistory::recordAnswer(Ticket ticket, int cupsJobId, PrintRecord::Outcome outcome, const QString& text,
                                const QString& remark)
{
    QPointer<PrintHistory> self(this);
    post([=](HistoryWorker& w) {
        const qint64 id = w.ids.value(ticket);
        if (!id || !w.database().recordAnswer(id, cupsJobId, outcome, text, remark))
            return;
        announceChange(self);
    });
}

void PrintHistory::recordSent(Ticket ticket, const QString& printerName, const QString& printerUrl,
                              const QString& route)
{
    QPointer<PrintHistory> self(this);
    post([=](HistoryWorker& w) {
        const qint64 id = w.ids.value(ticket);
        if (!id || !w.database().recordSent(id, printerName, printerUrl, route))
            return;
        announceChange(self);
    });
}

void PrintHistory::recordJobState(Ticket ticket, const QString& state, const QDateTime& at)
{
    QPointer<PrintHistory> self(this);
    post([=](HistoryWorker& w) {
        const qint64 id = w.ids.value(ticket);
        if (!id || !w.database().recordJobState(id, state, at))
            return;
        announceChange(self);
    });
}

PrintHistory::Ticket PrintHistory::ticketFor(qint64 entryId)
{
    const Ticket ticket = m_nextTicket++;
    post([ticket, entryId](HistoryWorker& w) { w.ids.insert(ticket, entryId); });
    return ticket;
}

void PrintHistory::markAtStart(QObject* context, std::function<void(HistoryDatabase::StartMarking)> done)
{
    QPointer<PrintHistory> self(this);
    QPointer<QObject> ctx(context);
    post([=](HistoryWorker& w) {
        HistoryDatabase& db = w.database();
        if (!db.isOpen())
            return;
        std::optional<HistoryDatabase::StartMarking> found = db.markAtStart(QDateTime::currentDateTimeUtc());
        if (!found) {
            qCWarning(lcHistory).noquote()
                << QStringLiteral("unfinished entries could not be looked at: ") + db.error();
            return;
        }
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, ctx, done, marking = std::move(*found)] {
                    if (self && !marking.interrupted.isEmpty())
                        Q_EMIT self->changed();
                    if (ctx)
                        done(marking);
                },
                Qt::QueuedConnection);
    });
}

void PrintHistory::list(int limit, QObject* context, std::function<void(QList<PrintRecord>, QString)> done)
{
    // Answers travel through this object, which lives on the caller's
    // thread; the context is checked there, where it can be destroyed.
    QPointer<PrintHistory> self(this);
    QPointer<QObject> ctx(context);
    post([=](HistoryWorker& w) {
        HistoryDatabase& db = w.database();
        QList<PrintRecord> records = db.isOpen() ? db.list(limit) : QList<PrintRecord>();
        const QString unavailable = db.isOpen() ? QString() : db.error();
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [ctx, done, records = std::move(records), unavailable] {
                    if (ctx)
                        done(records, unavailable);
                },
                Qt::QueuedConnection);
    });
}

void PrintHistory::find(qint64 id, QObject* context, std::function<void(std::optional<PrintRecord>)> done)
{
    QPointer<PrintHistory> self(this);
    QPointer<QObject> ctx(context);
    post([=](HistoryWorker& w) {
        std::optional<PrintRecord> record = w.database().find(id);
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
