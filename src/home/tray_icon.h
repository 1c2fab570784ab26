// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "core/tone.h"

#include <QString>

// The station's icon in the desktop's tray, for a window out of sight. Which
// shade a tone is belongs to the theme, so the icon is given the tone.
class TrayIcon
{
public:
    virtual ~TrayIcon() = default;

    // Shows the icon in `tone`'s colour with `title` and `text` as its
    // tooltip, or changes the one shown. A desktop without a tray shows
    // nothing, and shows it once a tray appears.
    virtual void show(Tone tone, const QString& title, const QString& text) = 0;
    virtual void hide() = 0;
};
