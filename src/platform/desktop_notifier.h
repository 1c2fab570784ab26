// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QString>

// One message to the person at the desktop, outside the station's window.
struct DesktopNotice
{
    QString summary; // plain text, one line
    // The station's own sentence, free of "<" and "&": most services read
    // the body as markup.
    QString body;
    // Stays on screen until the person dismisses it, where the desktop
    // supports that: for a station that stopped printing.
    bool urgent = false;
};

// The desktop's notifications. The station shows at most one at a time: each
// notice takes the place of the one before it, so an old trouble never stays
// on screen beside the news that it is over.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;

    // Shows `notice` in place of this notifier's last one. Never waits for
    // the desktop; a desktop without notifications shows nothing.
    virtual void show(const DesktopNotice& notice) = 0;
    // Takes the last notice off the screen, if it is still there.
    virtual void withdraw() = 0;
};
