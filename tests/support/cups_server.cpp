// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "cups_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Runs a throwaway cupsd on loopback and feeds it cups-pdf queues. start() builds a temporary
// root, writes both configuration files, launches the daemon and polls its port until it accepts a
// connection. Queues are then made and deleted through lpadmin, which runTool() directs at this
// scheduler. The folder and file paths all derive from m_root, so queues and outputs can be used
// only once start() has created it. The list m_queues records which files in /etc/cups belong to
// this object, so that stop() can remove them.
const QString BackendConfigDir = QStringLiteral("/etc/cups");
const QString PdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// Replaces what the file held. Comparing the count written with the size catches both an error
// (-1) and a short write.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Listening on port 0 makes the system choose an unused port. The probe closes on return, which
// frees the number for cupsd; 0 means that no port could be had.
int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Backend configurations left by test processes that no longer run.
void sweepStaleBackendConfigs()
{
    // The captured digits are the process id that backendConfig() puts after the prefix:
    // "cups-pdf-stationtest-4711-stationtest-cups-Ab12Cd-labels.conf" gives 4711. Change the two
    // together, or stale files will no longer be recognised.
    static const QRegularExpression own(QStringLiteral("^cups-pdf-stationtest-(\\d+)-.*\\.conf$"));
    const QStringList names =
        QDir(BackendConfigDir).entryList({QStringLiteral("cups-pdf-stationtest-*.conf")}, QDir::Files);
    for (const QString& name : names) {
        const auto m = own.match(name);
        // Files of test processes still running in parallel are kept. A process id reused by some
        // other program also keeps its file, until a later sweep finds that id gone.
        if (m.hasMatch() && !QFileInfo::exists(QStringLiteral("/proc/") + m.captured(1)))
            QFile::remove(BackendConfigDir + QLatin1Char('/') + name);
    }
}

} // namespace

CupsServer::CupsServer() = default;

CupsServer::~CupsServer()
{
    // Has to run while m_root still exists, since the names of the files to remove are built from
    // its path.
    stop();
}

bool CupsServer::isRunning() const
{
    return m_cupsd && m_cupsd->state() == QProcess::Running;
}

bool CupsServer::writeConfig()
{
    const QString root = m_root->path();
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "out", "pdf-spool"})
        if (!QDir(root).mkpath(QString::fromLatin1(sub)))
            return false;
    // cupsd hands spool files to filters that run as "lp"; they must reach them.
    QFile::setPermissions(root,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);

    const QByteArray r = root.toUtf8();
    // Every path points below the temporary root, so this scheduler shares no spool, cache, state
    // or log with the machine's own.
    const QByteArray files = "ServerRoot " + r
        + "\n"
          "RequestRoot "
        + r
        + "/spool\n"
          "TempDir "
        + r
        + "/spool/tmp\n"
          "CacheDir "
        + r
        + "/cache\n"
          "StateDir "
        + r
        + "/state\n"
          "ErrorLog "
        + r
        + "/log/error_log\n"
          "AccessLog "
        + r
        + "/log/access_log\n"
          "PageLog "
        + r
        + "/log/page_log\n"
          "User lp\nGroup lp\nSystemGroup root\nFileDevice No\n";
    // A limit of 0 leaves its directive out, while keepEvents(5) adds the line "MaxEvents 5". The
    // optional Limit block names just the two subscription operations, and "Limit All" covers the
    // operations not named, so printing still works when subscriptions are refused.
    const QByteArray conf = "Listen 127.0.0.1:" + QByteArray::number(m_port)
        + "\n"
          "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
        + (m_maxEvents > 0 ? "MaxEvents " + QByteArray::number(m_maxEvents) + "\n" : QByteArray())
        + (m_idleTimeout > 0 ? "Timeout " + QByteArray::number(m_idleTimeout) + "\n" : QByteArray())
        + ""
          "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
          "<Location /admin>\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
          "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
          "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
        + QByteArray(m_refuseSubscriptions ? "  <Limit Create-Printer-Subscriptions Create-Job-Subscriptions>\n"
                                             "    AuthType Basic\n    Require user nobody-at-all\n  </Limit>\n"
                                           : "")
        + "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
          // For queues that ask who prints: a user name and password.
          "<Policy authenticated>\n"
          "  <Limit Create-Job Print-Job Send-Document Validate-Job>\n"
          "    AuthType Basic\n    Require valid-user\n    Order deny,allow\n  </Limit>\n"
          "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    return writeFile(root + QStringLiteral("/cups-files.conf"), files)
        && writeFile(root + QStringLiteral("/cupsd.conf"), conf);
}

bool CupsServer::start()
{
    // Makes a second start() possible: the earlier scheduler ends and its queue files are removed
    // while m_root still holds the path they were named after.
    stop();
    sweepStaleBackendConfigs();
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
    if (cupsd.isEmpty()) {
        m_error = QStringLiteral("cupsd is not installed (scripts/install-deps.sh)");
        return false;
    }
    if (!QFileInfo::exists(PdfPpd)) {
        m_error = QStringLiteral("printer-driver-cups-pdf is not installed (scripts/install-deps.sh)");
        return false;
    }

    // A port found free may be taken before cupsd binds it; try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Replacing m_root deletes the folder of the attempt before. Root and port must both be
        // set before writeConfig(), which writes them into the configuration.
        m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/stationtest-cups-XXXXXX"));
        m_port = freeLoopbackPort();
        if (!m_root->isValid() || m_port == 0 || !writeConfig()) {
            m_error = QStringLiteral("cannot prepare the cupsd folders");
            return false;
        }
        m_cupsd = std::make_unique<QProcess>();
        m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
        // The scheduler must not outlive a test process that crashes.
        m_cupsd->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // With -f cupsd stays in the foreground and remains our direct child; if it went into the
        // background, m_cupsd would no longer refer to the scheduler.
        m_cupsd->start(cupsd,
                       {QStringLiteral("-f"), QStringLiteral("-c"), m_root->filePath(QStringLiteral("cupsd.conf")),
                        QStringLiteral("-s"), m_root->filePath(QStringLiteral("cups-files.conf"))});
        if (m_cupsd->waitForStarted(10000) && waitUntilListening(15000)) {
            // Tools and libraries that read CUPS_SERVER now reach this scheduler. stop() leaves
            // the variable as it is, so a test that starts a second scheduler must point it back
            // itself.
            qputenv("CUPS_SERVER", address().toUtf8());
            return true;
        }
        // Collected before the process object is reset and before the next attempt deletes the log
        // along with m_root. After three failures the reason of the last one remains.
        m_error = QStringLiteral("cupsd did not start: ") + QString::fromUtf8(m_cupsd->readAll()) + logTail();
        m_cupsd->kill();
        m_cupsd->waitForFinished(3000);
        m_cupsd.reset();
    }
    return false;
}

bool CupsServer::waitUntilListening(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_cupsd->state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(500))
            return true;
        // A refused connection returns well before its 500 ms are up; the pause keeps the loop
        // from spinning.
        QThread::msleep(50);
    }
    return false;
}

void CupsServer::stop()
{
    if (m_cupsd) {
        // SIGTERM lets cupsd shut down in order, and SIGKILL follows after 5 s. A scheduler a test
        // has frozen with SIGSTOP does not act on SIGTERM, so there the kill is what ends it.
        if (m_cupsd->state() != QProcess::NotRunning) {
            m_cupsd->terminate();
            if (!m_cupsd->waitForFinished(5000)) {
                m_cupsd->kill();
                m_cupsd->waitForFinished(3000);
            }
        }
        m_cupsd.reset();
    }
    // Before the first start() the list is empty, so backendConfig() is not reached with a null
    // m_root. The root itself is kept: outputs() and logTail() still work after stop().
    for (const QString& queue : std::as_const(m_queues))
        QFile::remove(backendConfig(queue));
    m_queues.clear();
}

QString CupsServer::outputDir(const QString& queue) const
{
    return m_root->filePath(QStringLiteral("out/") + queue);
}

// The process id lets a later run sweep the file, the root's folder name separates several servers
// in one process, and the queue name separates their queues.
QString CupsServer::backendConfig(const QString& queue) const
{
    return BackendConfigDir
        + QStringLiteral("/cups-pdf-stationtest-%1-%2-%3.conf")
              .arg(::getpid())
              .arg(QFileInfo(m_root->path()).fileName())
              .arg(queue);
}

bool CupsServer::runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, QStringList{QStringLiteral("-h"), address()} + args);
    // A tool that cannot be started, hangs for 30 s, crashes or exits with a non-zero code ends up
    // here; its merged output becomes part of the reason.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = tool + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

bool CupsServer::addPdfQueue(const QString& name, const QString& info)
{
    const QString out = outputDir(name);
    if (!QDir().mkpath(out))
        return false;
    return addQueue(name, info, out, {});
}

bool CupsServer::addFailingQueue(const QString& name, const QString& info)
{
    // cups-pdf cannot make its output folder under a file.
    return addQueue(name, info, QStringLiteral("/dev/null/station-cannot-write"),
                    {QStringLiteral("-o"), QStringLiteral("printer-error-policy=abort-job")});
}

bool CupsServer::addQueue(const QString& name, const QString& info, const QString& out, const QStringList& options)
{
    // Out and AnonDirName name the same folder, so a job lands there whether or not its user has
    // an account on the machine.
    const QByteArray conf = "Out " + out.toUtf8()
        + "\n"
          "AnonDirName "
        + out.toUtf8()
        + "\n"
          "Spool "
        + m_root->filePath(QStringLiteral("pdf-spool")).toUtf8()
        + "\n"
          "Log "
        + m_root->filePath(QStringLiteral("log")).toUtf8()
        + "\n"
          "Label 2\n";
    const QString config = backendConfig(name);
    if (!writeFile(config, conf)) {
        m_error = QStringLiteral("cannot write ") + config;
        return false;
    }
    // Recorded before lpadmin runs, so stop() removes the file even when creating the queue fails.
    m_queues << name;
    // The device URI's path names the backend configuration cups-pdf reads.
    const QString device =
        QStringLiteral("cups-pdf:/") + QFileInfo(config).completeBaseName().mid(int(qstrlen("cups-pdf-")));
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, before it
    // lpadmin would take it as a request for encryption.
    QStringList args{QStringLiteral("-p"), name,  QStringLiteral("-E"), QStringLiteral("-v"), device,
                     QStringLiteral("-P"), PdfPpd};
    if (!info.isEmpty())
        args << QStringLiteral("-D") << info;
    return runTool(QStringLiteral("lpadmin"), args + options);
}

bool CupsServer::deleteQueue(const QString& name)
{
    return runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name});
}

QStringList CupsServer::outputs(const QString& queue) const
{
    QDir dir(outputDir(queue));
    QStringList files;
    // QDir::Time alone puts the newest first, hence Reversed. A folder that does not exist gives
    // an empty list.
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
        files << f.absoluteFilePath();
    return files;
}

bool CupsServer::waitForOutputs(const QString& queue, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The PDF can be there while its job is still being finished, so lpstat must also list no
        // job for the queue. With a count of 0 this waits just for the queue to drain.
        if (outputs(queue).size() >= count) {
            QProcess lpstat;
            lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), address(), QStringLiteral("-o"), queue});
            if (lpstat.waitForFinished(10000) && lpstat.readAllStandardOutput().trimmed().isEmpty())
                return true;
        }
        QThread::msleep(100);
    }
    m_error = QStringLiteral("no output from queue ") + queue + QStringLiteral("\n") + logTail();
    return false;
}

QString CupsServer::logTail() const
{
    if (!m_root)
        return {};
    QFile log(m_root->filePath(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Keeps the last 2000 bytes, so the first line may be cut off in the middle.
    const QByteArray all = log.readAll();
    return QString::fromUtf8(all.right(2000));
}
