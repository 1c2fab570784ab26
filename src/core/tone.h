// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <QObject>
#include <QString>

// The named colours the screens speak in: a notice's background, a history
// entry's chip. Which shade each one is belongs to the theme; code below the
// window only says which tone it means.
namespace Tones {
Q_NAMESPACE

enum class Tone { Green, Red, Orange, Blue, Grey };
Q_ENUM_NS(Tone)

// "green", "red" ...: the word the history and the notice log write.
inline QString nameOf(Tone tone)
{
    switch (tone) {
    case Tone::Green: return QStringLiteral("green");
    case Tone::Red: return QStringLiteral("red");
    case Tone::Orange: return QStringLiteral("orange");
    case Tone::Blue: return QStringLiteral("blue");
    case Tone::Grey: return QStringLiteral("grey");
    }
    return {};
}

} // namespace Tones

using Tone = Tones::Tone;
