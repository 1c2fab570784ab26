// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/theme.h"

#include <algorithm>

Theme::Theme(const ThemeScheme::Scheme& scheme, QObject* parent)
    : QObject(parent)
{
    m_roles.insert(QStringLiteral("seed"), QColor::fromRgba(scheme.seed));
    for (const auto* list : {&scheme.roles, &scheme.custom})
        for (const ThemeScheme::Role& role : *list)
            m_roles.insert(QString::fromStdString(role.name), QColor::fromRgba(role.argb));
}

const ThemeScheme::Scheme& Theme::stationScheme()
{
    static const ThemeScheme::Scheme scheme = ThemeScheme::lightTonalSpot(ThemeScheme::StationSeed);
    return scheme;
}

namespace {

// The scheme's role names for each tone's shades.
struct ToneRoles
{
    const char* colour;
    const char* on;
    const char* container;
    const char* onContainer;
};

ToneRoles rolesOf(Tones::Tone tone)
{
    switch (tone) {
    case Tones::Tone::Green: return {"green", "onGreen", "greenContainer", "onGreenContainer"};
    case Tones::Tone::Red: return {"red", "onRed", "redContainer", "onRedContainer"};
    case Tones::Tone::Orange: return {"orange", "onOrange", "orangeContainer", "onOrangeContainer"};
    case Tones::Tone::Blue: return {"blue", "onBlue", "blueContainer", "onBlueContainer"};
    // The scheme's grey is one colour at tone 40, like the other named
    // colours, so content on it is white, as onPrimary is; its chip sits on
    // the neutral surface variant, as Material's neutral chips do.
    case Tones::Tone::Grey: return {"grey", "onPrimary", "surfaceVariant", "onSurfaceVariant"};
    }
    return {"", "", "", ""};
}

} // namespace

QColor Theme::tone(Tones::Tone tone) const
{
    return color(QLatin1String(rolesOf(tone).colour));
}

QColor Theme::onTone(Tones::Tone tone) const
{
    return color(QLatin1String(rolesOf(tone).on));
}

QColor Theme::toneContainer(Tones::Tone tone) const
{
    return color(QLatin1String(rolesOf(tone).container));
}

QColor Theme::onToneContainer(Tones::Tone tone) const
{
    return color(QLatin1String(rolesOf(tone).onContainer));
}

QColor Theme::bandFill(Tones::Tone tone)
{
    switch (tone) {
    case Tones::Tone::Green: return QColor(0x3f, 0xa7, 0x5a);
    case Tones::Tone::Red: return QColor(0xa3, 0x16, 0x1a);
    case Tones::Tone::Orange: return QColor(0xf5, 0xb4, 0x00);
    case Tones::Tone::Blue: return QColor(0x1f, 0x5f, 0xbf);
    case Tones::Tone::Grey: return QColor(0x5f, 0x5f, 0x5f);
    }
    return QColor(0x5f, 0x5f, 0x5f);
}

QColor Theme::onBandFill(Tones::Tone tone)
{
    return (tone == Tones::Tone::Green || tone == Tones::Tone::Orange) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor Theme::withOpacity(const QColor& colour, qreal opacity)
{
    QColor c = colour;
    c.setAlphaF(float(opacity));
    return c;
}

qreal Theme::stateLayerOpacity(bool enabled, bool pressed, bool hovered)
{
    if (!enabled)
        return 0;
    if (pressed)
        return PressedStateOpacity;
    return hovered ? HoverStateOpacity : 0;
}

namespace {

// A role sets its size, and its weight when it is not the regular one:
// whatever it leaves unset a control takes from the style and the window (the
// family, the window's sentence case), as it would without a role.
QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixels);
    if (weight != QFont::Normal)
        font.setWeight(weight);
    return font;
}

QFont pointFont(int points, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPointSize(points);
    if (weight != QFont::Normal)
        font.setWeight(weight);
    return font;
}

} // namespace

QFont Theme::statusWordFont(qreal windowWidth, qreal windowHeight)
{
    // "NOT RECEIVING" with its sign is about 9.5 ems of bold capitals; the
    // band keeps room beside it for the Hall view's button.
    const qreal size = std::min(windowHeight * 0.1, windowWidth / 12.5);
    return pixelFont(std::max(28, int(size)), QFont::Bold);
}

QFont Theme::hallWordFont(qreal windowWidth, qreal windowHeight)
{
    // Sized for READY; a longer word is fitted to the width where it shows.
    const qreal size = std::min(windowHeight * 0.3, windowWidth / 6.0);
    return pixelFont(std::max(40, int(size)), QFont::Bold);
}

QFont Theme::statusDetailFont(qreal windowWidth, qreal windowHeight)
{
    const qreal size = std::min(windowHeight * 0.032, windowWidth / 40.0);
    return pixelFont(std::max(16, int(size)), QFont::Normal);
}

QFont Theme::headlineLarge()
{
    return pixelFont(32, QFont::Bold);
}

QFont Theme::headlineMedium()
{
    return pointFont(20, QFont::Bold);
}

QFont Theme::headlineSmall()
{
    return pixelFont(24);
}

QFont Theme::titleLarge()
{
    return pixelFont(22);
}

QFont Theme::titleSmall()
{
    return pointFont(13, QFont::Bold);
}

QFont Theme::bodyLarge()
{
    return pixelFont(16);
}

QFont Theme::bodyLargeEmphasized()
{
    return pointFont(12, QFont::Bold);
}

QFont Theme::bodySmall()
{
    return pixelFont(12);
}

QFont Theme::labelLarge()
{
    // Material 3's labels are in sentence case; Qt's Material style would
    // set a button's label in capitals.
    QFont font = pixelFont(14, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    font.setCapitalization(QFont::MixedCase);
    return font;
}

QFont Theme::labelMedium()
{
    return pointFont(9);
}

QFont Theme::labelMediumEmphasized()
{
    return pointFont(9, QFont::Bold);
}

QFont Theme::iconGlyph()
{
    return pixelFont(22);
}

QFont Theme::buttonIconGlyph()
{
    return pixelFont(ButtonIconSize);
}

QFont Theme::badgeGlyph()
{
    return pixelFont(14, QFont::Bold);
}
