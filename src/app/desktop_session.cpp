// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/desktop_session.h"

#include "core/diagnostics_log.h"
#include "core/log_categories.h"
#include "platform/user_folders.h"

#include <QDir>
#include <QQuickWindow>

#include <cstdio>

// Keeps a user's session to one station and routes its diagnostics to a log file. The constructor
// settles the paths, and m_runtime has to be declared before m_instance, which is built from its
// path. claim() comes first and decides whether the process goes on; listen() does nothing until a
// claim has succeeded, and openLog() works independently of it.
DesktopSession::DesktopSession()
    : m_runtime(stationRuntimeFolder())
    , m_instance(m_runtime.path)
    , m_log(QDir(userStateFolder()).filePath(StationFolderName))
{ }

DesktopSession::~DesktopSession()
{
    // Diagnostics was handed a pointer to m_log, so it is detached here, before the members are
    // destroyed. The flag leaves the attachment alone when this session never made one.
    if (m_logAttached)
        Diagnostics::attachLog(nullptr);
}

std::optional<int> DesktopSession::claim()
{
    // Starting without the check could print every card twice; a lock in a
    // folder someone else controls would let them decide whether the
    // station starts at all.
    if (!m_runtime.problem.isEmpty()) {
        std::fprintf(stderr, "%s%s. Set XDG_RUNTIME_DIR to a folder of your own with mode 0700.\n",
                     qPrintable(UnsafeRuntimeFolderLine), qPrintable(m_runtime.problem));
        std::fflush(stderr);
        return 1;
    }
    // Only First lets the process go on. Handing over ends with status 0, because the user gets
    // the window they asked for; the other results end with 1.
    switch (m_instance.claim()) {
    case SingleInstance::Claim::First: m_claimed = true; return std::nullopt;
    case SingleInstance::Claim::HandedOver:
        std::printf("%s\n", qPrintable(HandedOverLine));
        std::fflush(stdout);
        return 0;
    case SingleInstance::Claim::Unavailable:
        std::fprintf(stderr, "%s%s\n", qPrintable(UnsafeRuntimeFolderLine), qPrintable(m_instance.error()));
        std::fflush(stderr);
        return 1;
    // Leaves the switch for the message below, which names the process holding the lock.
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
    // A log that cannot be opened is not fatal: the station runs on without it, and m_logAttached
    // stays false.
    if (!m_log.open()) {
        qCWarning(lcStation).noquote() << QStringLiteral("Log: cannot write ") + m_log.path() + QStringLiteral(": ")
                + m_log.error();
        return;
    }
    Diagnostics::attachLog(&m_log);
    m_logAttached = true;
}

void DesktopSession::listen(QQuickWindow* window)
{
    if (!m_claimed)
        return;
    // The window is the connection's context, so the connection goes when the window does and the
    // captured pointer is not used afterwards. Connecting before listen() means no request can
    // arrive unheard.
    QObject::connect(&m_instance, &SingleInstance::activationRequested, window, [window] {
        qCInfo(lcStation).noquote() << ActivatedLine;
        // Clears just the minimized bit, so a maximized window comes back maximized.
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    });
    if (!m_instance.listen())
        qCWarning(lcStation).noquote() << QStringLiteral("Single instance: cannot listen on ") + m_instance.socketPath()
                + QStringLiteral(": ") + m_instance.error();
}
