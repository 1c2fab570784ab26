// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "app/theme_scheme.h"
#include "core/tone.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>

// The look of the station as QML reads it: the colours of the scheme
// (`Theme.primary`, `Theme.green` ...: the Material 3 roles of the light
// scheme, and the colours the screens name, harmonised with the seed), the
// type scale (`font: Theme.titleLarge`), the spacing steps, corner radii and
// state-layer opacities every control shares, and the shades of each tone
// (`Theme.toneContainer(tone)`). Everything is a constant: the scheme is
// fixed for the life of the process.
class Theme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary READ onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor onError READ onError CONSTANT)
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor onBackground READ onBackground CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim CONSTANT)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint CONSTANT)
    // Named colours: success, failure, a request that cannot proceed, an
    // incoming job, and quiet text.
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor onGreen READ onGreen CONSTANT)
    Q_PROPERTY(QColor greenContainer READ greenContainer CONSTANT)
    Q_PROPERTY(QColor onGreenContainer READ onGreenContainer CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor onRed READ onRed CONSTANT)
    Q_PROPERTY(QColor redContainer READ redContainer CONSTANT)
    Q_PROPERTY(QColor onRedContainer READ onRedContainer CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor onOrange READ onOrange CONSTANT)
    Q_PROPERTY(QColor orangeContainer READ orangeContainer CONSTANT)
    Q_PROPERTY(QColor onOrangeContainer READ onOrangeContainer CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor onBlue READ onBlue CONSTANT)
    Q_PROPERTY(QColor blueContainer READ blueContainer CONSTANT)
    Q_PROPERTY(QColor onBlueContainer READ onBlueContainer CONSTANT)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    // Content and containers of a control that cannot be used now: the
    // on-surface colour at the disabled opacities.
    Q_PROPERTY(QColor disabledContent READ disabledContent CONSTANT)
    Q_PROPERTY(QColor disabledContainer READ disabledContainer CONSTANT)
    Q_PROPERTY(QColor disabledFieldContainer READ disabledFieldContainer CONSTANT)

    // The type scale, named after Material 3's roles, the one place a text's
    // size is set. A role sets only its size and weight (and, for labels,
    // the tracking and sentence case), so a control keeps the style's
    // family. Every heading (a card's or a dialog's title, a card's prompt)
    // is `headlineMedium`, in points like the body's emphasis, so both follow
    // the desktop's font DPI; the controls' own texts are in pixels, as
    // Material specifies them.
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyLargeEmphasized READ bodyLargeEmphasized CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelMediumEmphasized READ labelMediumEmphasized CONSTANT)
    // Symbols drawn from the font where no image is at hand: an icon
    // button's, one beside a button's label, one in a small round badge.
    Q_PROPERTY(QFont iconGlyph READ iconGlyph CONSTANT)
    Q_PROPERTY(QFont buttonIconGlyph READ buttonIconGlyph CONSTANT)
    Q_PROPERTY(QFont badgeGlyph READ badgeGlyph CONSTANT)

    // Spacing steps (px), between and around items.
    Q_PROPERTY(int spacingExtraSmall READ spacingExtraSmall CONSTANT)
    Q_PROPERTY(int spacingSmall READ spacingSmall CONSTANT)
    Q_PROPERTY(int spacingMedium READ spacingMedium CONSTANT)
    Q_PROPERTY(int spacingLarge READ spacingLarge CONSTANT)
    Q_PROPERTY(int spacingExtraLarge READ spacingExtraLarge CONSTANT)
    // Between the two lines of a two-line list item (a printer's name over
    // its address), and between the facts of a details list.
    Q_PROPERTY(int listLineSpacing READ listLineSpacing CONSTANT)
    Q_PROPERTY(int detailSpacing READ detailSpacing CONSTANT)
    // Around a notice's text, as Material's snackbar has it; above and below
    // a chip's label.
    Q_PROPERTY(int noticePadding READ noticePadding CONSTANT)
    Q_PROPERTY(int chipVerticalPadding READ chipVerticalPadding CONSTANT)
    // The least room a dialog leaves above and below it in the window.
    Q_PROPERTY(int dialogMargin READ dialogMargin CONSTANT)
    // How far an elevated card's shadow falls below it.
    Q_PROPERTY(int shadowOffset READ shadowOffset CONSTANT)
    // An icon beside a button's label (px).
    Q_PROPERTY(int buttonIconSize READ buttonIconSize CONSTANT)
    // Corner radii (px): fields and bars, chips, cards, dialogs.
    Q_PROPERTY(int radiusSmall READ radiusSmall CONSTANT)
    Q_PROPERTY(int radiusMedium READ radiusMedium CONSTANT)
    Q_PROPERTY(int radiusLarge READ radiusLarge CONSTANT)
    Q_PROPERTY(int radiusDialog READ radiusDialog CONSTANT)
    // The widest the screens' content grows on a wide window (px), centred.
    Q_PROPERTY(int contentMaximumWidth READ contentMaximumWidth CONSTANT)
    // The focus indicator: its stroke and its gap outside the control (px).
    Q_PROPERTY(int focusRingWidth READ focusRingWidth CONSTANT)
    Q_PROPERTY(int focusRingOffset READ focusRingOffset CONSTANT)
    // State-layer opacities.
    Q_PROPERTY(qreal disabledContentOpacity READ disabledContentOpacity CONSTANT)
    Q_PROPERTY(qreal disabledContainerOpacity READ disabledContainerOpacity CONSTANT)
    Q_PROPERTY(qreal disabledFieldOpacity READ disabledFieldOpacity CONSTANT)
    Q_PROPERTY(qreal pressedStateOpacity READ pressedStateOpacity CONSTANT)
    Q_PROPERTY(qreal hoverStateOpacity READ hoverStateOpacity CONSTANT)
    Q_PROPERTY(qreal shadowOpacity READ shadowOpacity CONSTANT)
public:
    explicit Theme(const ThemeScheme::Scheme& scheme, QObject* parent = nullptr);

    // The light scheme from the station's deep-purple seed.
    static const ThemeScheme::Scheme& stationScheme();

    // The colour of a role by its QML name; invalid for a name that is not a
    // role. QML reads the typed properties and the tone lookups instead.
    QColor color(const QString& role) const { return m_roles.value(role); }

    // The shades of a tone: the colour itself, content on it, its container
    // and content on that. The scheme has no grey container of its own: a
    // grey chip ("Sending", "Unknown") sits on the neutral surface variant,
    // as Material's neutral chips do, so that its word can be read.
    Q_INVOKABLE QColor tone(Tones::Tone tone) const;
    Q_INVOKABLE QColor onTone(Tones::Tone tone) const;
    Q_INVOKABLE QColor toneContainer(Tones::Tone tone) const;
    Q_INVOKABLE QColor onToneContainer(Tones::Tone tone) const;
    // The status band's solid fills and the text on them. Seen from across
    // a hall, pale containers of one lightness tell only "green or not";
    // these differ in lightness as well as hue (green L* 61, red 35, amber
    // 77: ΔE76 ≥ 70 between any two), so they part even for a colour-blind
    // eye, and their text meets WCAG AA (black on green 6.9:1, white on red
    // 7.8:1, black on amber 11.4:1).
    Q_INVOKABLE static QColor bandFill(Tones::Tone tone);
    Q_INVOKABLE static QColor onBandFill(Tones::Tone tone);
    // The band's state word, sized by the window it stands in: about a tenth
    // of the window's height (capitals ≥ 48 px in the window's first size on
    // a 1366×768 screen), never wider than its longest word allows, and
    // growing when the window does. The Hall view's word fills a screen.
    Q_INVOKABLE static QFont statusWordFont(qreal windowWidth, qreal windowHeight);
    Q_INVOKABLE static QFont hallWordFont(qreal windowWidth, qreal windowHeight);
    // The detail beneath the word, a step above body text, also growing.
    Q_INVOKABLE static QFont statusDetailFont(qreal windowWidth, qreal windowHeight);

    // `colour` at `opacity`: a state layer (a ripple) over a control.
    Q_INVOKABLE static QColor withOpacity(const QColor& colour, qreal opacity);
    // A control's state layer: none while disabled, the pressed opacity while
    // held down, the hover one under the pointer or with the keyboard's focus.
    Q_INVOKABLE static qreal stateLayerOpacity(bool enabled, bool pressed, bool hovered);

    static constexpr int SpacingExtraSmall = 4;
    static constexpr int SpacingSmall = 8;
    static constexpr int SpacingMedium = 12;
    static constexpr int SpacingLarge = 16;
    static constexpr int SpacingExtraLarge = 24;
    static constexpr int ListLineSpacing = 2;
    static constexpr int DetailSpacing = 10;
    static constexpr int NoticePadding = 14;
    static constexpr int ChipVerticalPadding = 3;
    static constexpr int DialogMargin = 32;
    static constexpr int ShadowOffset = 1;
    static constexpr int ButtonIconSize = 18;
    static constexpr int RadiusSmall = 4;
    static constexpr int RadiusMedium = 8;
    static constexpr int RadiusLarge = 12;
    static constexpr int RadiusDialog = 28;
    static constexpr int ContentMaximumWidth = 720;
    static constexpr int FocusRingWidth = 3;
    static constexpr int FocusRingOffset = 2;
    static constexpr qreal DisabledContentOpacity = 0.38;
    static constexpr qreal DisabledContainerOpacity = 0.12;
    static constexpr qreal DisabledFieldOpacity = 0.04;
    static constexpr qreal PressedStateOpacity = 0.12;
    static constexpr qreal HoverStateOpacity = 0.08;
    static constexpr qreal ShadowOpacity = 0.15;

    QColor disabledContent() const { return withOpacity(onSurface(), DisabledContentOpacity); }
    QColor disabledContainer() const { return withOpacity(onSurface(), DisabledContainerOpacity); }
    QColor disabledFieldContainer() const { return withOpacity(onSurface(), DisabledFieldOpacity); }
    int spacingExtraSmall() const { return SpacingExtraSmall; }
    int spacingSmall() const { return SpacingSmall; }
    int spacingMedium() const { return SpacingMedium; }
    int spacingLarge() const { return SpacingLarge; }
    int spacingExtraLarge() const { return SpacingExtraLarge; }
    int listLineSpacing() const { return ListLineSpacing; }
    int detailSpacing() const { return DetailSpacing; }
    int noticePadding() const { return NoticePadding; }
    int chipVerticalPadding() const { return ChipVerticalPadding; }
    int dialogMargin() const { return DialogMargin; }
    int shadowOffset() const { return ShadowOffset; }
    int buttonIconSize() const { return ButtonIconSize; }

    static QFont headlineLarge();
    static QFont headlineMedium();
    static QFont headlineSmall();
    static QFont titleLarge();
    static QFont titleSmall();
    static QFont bodyLarge();
    static QFont bodyLargeEmphasized();
    static QFont bodySmall();
    static QFont labelLarge();
    static QFont labelMedium();
    static QFont labelMediumEmphasized();
    static QFont iconGlyph();
    static QFont buttonIconGlyph();
    static QFont badgeGlyph();
    int radiusSmall() const { return RadiusSmall; }
    int radiusMedium() const { return RadiusMedium; }
    int radiusLarge() const { return RadiusLarge; }
    int radiusDialog() const { return RadiusDialog; }
    int contentMaximumWidth() const { return ContentMaximumWidth; }
    int focusRingWidth() const { return FocusRingWidth; }
    int focusRingOffset() const { return FocusRingOffset; }
    qreal disabledContentOpacity() const { return DisabledContentOpacity; }
    qreal disabledContainerOpacity() const { return DisabledContainerOpacity; }
    qreal disabledFieldOpacity() const { return DisabledFieldOpacity; }
    qreal pressedStateOpacity() const { return PressedStateOpacity; }
    qreal hoverStateOpacity() const { return HoverStateOpacity; }
    qreal shadowOpacity() const { return ShadowOpacity; }

    QColor seed() const { return color(QStringLiteral("seed")); }
    QColor primary() const { return color(QStringLiteral("primary")); }
    QColor onPrimary() const { return color(QStringLiteral("onPrimary")); }
    QColor primaryContainer() const { return color(QStringLiteral("primaryContainer")); }
    QColor onPrimaryContainer() const { return color(QStringLiteral("onPrimaryContainer")); }
    QColor inversePrimary() const { return color(QStringLiteral("inversePrimary")); }
    QColor secondary() const { return color(QStringLiteral("secondary")); }
    QColor onSecondary() const { return color(QStringLiteral("onSecondary")); }
    QColor secondaryContainer() const { return color(QStringLiteral("secondaryContainer")); }
    QColor onSecondaryContainer() const { return color(QStringLiteral("onSecondaryContainer")); }
    QColor tertiary() const { return color(QStringLiteral("tertiary")); }
    QColor onTertiary() const { return color(QStringLiteral("onTertiary")); }
    QColor tertiaryContainer() const { return color(QStringLiteral("tertiaryContainer")); }
    QColor onTertiaryContainer() const { return color(QStringLiteral("onTertiaryContainer")); }
    QColor error() const { return color(QStringLiteral("error")); }
    QColor onError() const { return color(QStringLiteral("onError")); }
    QColor errorContainer() const { return color(QStringLiteral("errorContainer")); }
    QColor onErrorContainer() const { return color(QStringLiteral("onErrorContainer")); }
    QColor background() const { return color(QStringLiteral("background")); }
    QColor onBackground() const { return color(QStringLiteral("onBackground")); }
    QColor surface() const { return color(QStringLiteral("surface")); }
    QColor onSurface() const { return color(QStringLiteral("onSurface")); }
    QColor surfaceVariant() const { return color(QStringLiteral("surfaceVariant")); }
    QColor onSurfaceVariant() const { return color(QStringLiteral("onSurfaceVariant")); }
    QColor surfaceDim() const { return color(QStringLiteral("surfaceDim")); }
    QColor surfaceBright() const { return color(QStringLiteral("surfaceBright")); }
    QColor surfaceContainerLowest() const { return color(QStringLiteral("surfaceContainerLowest")); }
    QColor surfaceContainerLow() const { return color(QStringLiteral("surfaceContainerLow")); }
    QColor surfaceContainer() const { return color(QStringLiteral("surfaceContainer")); }
    QColor surfaceContainerHigh() const { return color(QStringLiteral("surfaceContainerHigh")); }
    QColor surfaceContainerHighest() const { return color(QStringLiteral("surfaceContainerHighest")); }
    QColor inverseSurface() const { return color(QStringLiteral("inverseSurface")); }
    QColor inverseOnSurface() const { return color(QStringLiteral("inverseOnSurface")); }
    QColor outline() const { return color(QStringLiteral("outline")); }
    QColor outlineVariant() const { return color(QStringLiteral("outlineVariant")); }
    QColor shadow() const { return color(QStringLiteral("shadow")); }
    QColor scrim() const { return color(QStringLiteral("scrim")); }
    QColor surfaceTint() const { return color(QStringLiteral("surfaceTint")); }
    QColor green() const { return color(QStringLiteral("green")); }
    QColor onGreen() const { return color(QStringLiteral("onGreen")); }
    QColor greenContainer() const { return color(QStringLiteral("greenContainer")); }
    QColor onGreenContainer() const { return color(QStringLiteral("onGreenContainer")); }
    QColor red() const { return color(QStringLiteral("red")); }
    QColor onRed() const { return color(QStringLiteral("onRed")); }
    QColor redContainer() const { return color(QStringLiteral("redContainer")); }
    QColor onRedContainer() const { return color(QStringLiteral("onRedContainer")); }
    QColor orange() const { return color(QStringLiteral("orange")); }
    QColor onOrange() const { return color(QStringLiteral("onOrange")); }
    QColor orangeContainer() const { return color(QStringLiteral("orangeContainer")); }
    QColor onOrangeContainer() const { return color(QStringLiteral("onOrangeContainer")); }
    QColor blue() const { return color(QStringLiteral("blue")); }
    QColor onBlue() const { return color(QStringLiteral("onBlue")); }
    QColor blueContainer() const { return color(QStringLiteral("blueContainer")); }
    QColor onBlueContainer() const { return color(QStringLiteral("onBlueContainer")); }
    QColor grey() const { return color(QStringLiteral("grey")); }

private:
    QHash<QString, QColor> m_roles;
};
