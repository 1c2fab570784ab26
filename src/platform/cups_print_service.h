#pragma once

#include "platform/print_service.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

// The print service on CUPS. libcups blocks, so every listing and every job
// runs on a worker thread of this object's own pool, each over its own
// connection to the scheduler; answers come back on this object's thread.
class CupsPrintService final : public QObject, public PrintService {
    Q_OBJECT
public:
    // `server`: "host:port", "host" or a local socket path. Empty: the one
    // libcups would choose (CUPS_SERVER, client.conf, the local scheduler).
    explicit CupsPrintService(const QString& server = {}, QObject* parent = nullptr);
    // Waits for the calls under way: a job handed to CUPS is never cut off.
    ~CupsPrintService() override;

    void listPrinters(QObject* context, ListCallback done) override;
    void printPdf(const PrintJobRequest& job, DocumentProvider document, QObject* context,
                  PrintCallback done) override;

    // "host:port" or the socket path this service talks to.
    QString server() const;

private:
    template <typename Result>
    void deliver(QObject* context, std::function<void(Result)> done, std::function<Result()> work);

    QByteArray m_host;
    int m_port = 631;
    int m_encryption = 0;
    QThreadPool m_pool;
};
