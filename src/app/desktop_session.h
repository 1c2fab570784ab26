// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/rotating_log.h"
#include "platform/single_instance.h"
#include "platform/user_folders.h"

#include <QString>

#include <memory>
#include <optional>

class QQuickWindow;

// What a desktop station holds for its user's session besides its window:
// the claim to be the session's one station, and the log file that every
// diagnostic line also goes to.
class DesktopSession
{
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Before any window: an exit status when a running station took over
    // this start, nothing when this process goes on as the station.
    std::optional<int> claim();

    // From here on, every diagnostic line is also logged.
    void openLog();

    // Once the window exists: later starts bring it to the front.
    void listen(QQuickWindow* window);

    QString logPath() const { return m_log.path(); }
    // The station's runtime folder once this process is the session's one
    // station; empty otherwise.
    QString runtimeFolder() const { return m_claimed && m_runtime.problem.isEmpty() ? m_runtime.path : QString(); }

    static inline const QString HandedOverLine =
        QStringLiteral("Brindlecot Printing Tool is already running; its window was brought to the front.");
    // Followed by why the runtime folder was refused.
    static inline const QString UnsafeRuntimeFolderLine =
        QStringLiteral("Brindlecot Printing Tool cannot make sure it runs only once: ");
    static inline const QString ActivatedLine =
        QStringLiteral("Another start of the station: brought the window to the front");

private:
    RuntimeFolder m_runtime;
    SingleInstance m_instance;
    RotatingLog m_log;
    bool m_logAttached = false;
    bool m_claimed = false; // this process holds the session's lock
};
