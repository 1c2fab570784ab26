#include "app/desktop_session.h"

#include "core/diagnostics.h"
#include "core/diagnostics_log.h"
#include "platform/user_folders.h"

#include <QDir>
#include <QQuickWindow>

#include <cstdio>

DesktopSession::DesktopSession()
    : m_instance(QDir(userRuntimeFolder()).filePath(StationFolderName))
    , m_log(QDir(userStateFolder()).filePath(StationFolderName))
{ }

DesktopSession::~DesktopSession()
{
    if (m_logAttached)
        Diagnostics::attachLog(nullptr);
}

std::optional<int> DesktopSession::claim()
{
    switch (m_instance.claim()) {
    case SingleInstance::Claim::First: m_claimed = true; return std::nullopt;
    case SingleInstance::Claim::HandedOver:
        std::printf("%s\n", qPrintable(HandedOverLine));
        std::fflush(stdout);
        return 0;
    case SingleInstance::Claim::Unavailable:
        // A session without a usable runtime folder still gets its station.
        std::fprintf(stderr, "Single instance: %s; starting without the check\n", qPrintable(m_instance.error()));
        return std::nullopt;
    case SingleInstance::Claim::NoAnswer: break;
    }
    // Starting anyway could print every card twice.
    std::fprintf(stderr,
                 "Brindlecot Printing Tool is already running (process %lld) but does not answer; "
                 "not starting a second station.\n",
                 static_cast<long long>(m_instance.holderPid()));
    return 1;
}

void DesktopSession::openLog()
{
    if (!m_log.open()) {
        Diagnostics::line(QStringLiteral("Log: cannot write ") + m_log.path() + QStringLiteral(": ") + m_log.error());
        return;
    }
    Diagnostics::attachLog(&m_log);
    m_logAttached = true;
}

void DesktopSession::listen(QQuickWindow* window)
{
    if (!m_claimed)
        return;
    QObject::connect(&m_instance, &SingleInstance::activationRequested, window, [window] {
        Diagnostics::line(ActivatedLine);
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    });
    if (!m_instance.listen())
        Diagnostics::line(QStringLiteral("Single instance: cannot listen on ") + m_instance.socketPath()
                          + QStringLiteral(": ") + m_instance.error());
}
