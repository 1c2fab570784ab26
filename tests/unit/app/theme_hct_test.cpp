// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/theme_hct.h"

#include "app/theme.h"
#include "app/theme_scheme.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

TEST(Hct, KnownColours)
{
    // Anchors that do not depend on any other implementation: white, black
    // and mid-grey have exact tones; sRGB red's CAM16 hue is about 27.4.
    EXPECT_NEAR(ThemeHct::fromArgb(0xFFFFFFFF).tone, 100.0, 1e-6);
    EXPECT_NEAR(ThemeHct::fromArgb(0xFF000000).tone, 0.0, 1e-6);
    EXPECT_NEAR(ThemeHct::fromArgb(0xFF777777).tone, 50.0, 0.5);
    // CAM16 sees sRGB greys as very slightly coloured.
    EXPECT_LT(ThemeHct::fromArgb(0xFF777777).chroma, 3.0);
    EXPECT_NEAR(ThemeHct::fromArgb(0xFFFF0000).hue, 27.4, 0.1);
    EXPECT_EQ(ThemeHct::toArgb(123.0, 40.0, 100.0), 0xFFFFFFFFu);
    EXPECT_EQ(ThemeHct::toArgb(123.0, 40.0, 0.0), 0xFF000000u);
}

// Every colour asked for comes back with the tone asked for; where the
// chroma fits in sRGB the hue and chroma come back too, and where it does not
// the hue is kept and the chroma is the most that fits.
TEST(Hct, ToArgbKeepsToneAndHue)
{
    for (double hue = 0; hue < 360; hue += 15) {
        for (double tone = 5; tone <= 95; tone += 10) {
            for (double chroma : {4.0, 16.0, 36.0, 120.0}) {
                const ThemeHct::Argb argb = ThemeHct::toArgb(hue, chroma, tone);
                const ThemeHct::Hct back = ThemeHct::fromArgb(argb);
                SCOPED_TRACE(::testing::Message() << "hue " << hue << " chroma " << chroma << " tone " << tone);
                EXPECT_NEAR(back.tone, tone, 0.5);
                // Rounding to 8-bit channels moves the hue by about a fixed
                // distance in the colour plane, so by more degrees when the
                // colour is greyer.
                if (back.chroma > 6.0) {
                    EXPECT_LT(hueDistance(back.hue, hue), 60.0 / back.chroma);
                }
                EXPECT_LT(back.chroma, chroma + 1.5);
                if (chroma == 120.0) {
                    // Nothing that fits is much more colourful at this hue and tone.
                    const ThemeHct::Hct bigger = ThemeHct::fromArgb(ThemeHct::toArgb(hue, back.chroma + 3.0, tone));
                    EXPECT_LT(bigger.chroma, back.chroma + 1.5);
                }
            }
        }
    }
}

TEST(Scheme, RolesAreOrderedAndNamed)
{
    const ThemeScheme::Scheme s = ThemeScheme::lightTonalSpot(ThemeScheme::StationSeed);
    ASSERT_FALSE(s.roles.empty());
    EXPECT_EQ(s.roles.front().name, "primary");
    EXPECT_EQ(s.role("primary"), s.roles.front().argb);
    EXPECT_EQ(s.role("no such role"), 0u);
    // On-colours are legible on their containers: tones far apart.
    const auto tone = [&](const char* role) { return ThemeHct::fromArgb(s.role(role)).tone; };
    EXPECT_GT(std::fabs(tone("primary") - tone("onPrimary")), 50.0);
    EXPECT_GT(std::fabs(tone("surface") - tone("onSurface")), 80.0);
}

} // namespace

namespace {

double relativeLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Every tone a notice or a history chip may take has a shade to sit on and
// content that can be read on it: a chip drawn in an invalid colour comes out
// black, its word unreadable.
TEST(Theme, EveryToneHasReadableShades)
{
    const Theme theme(Theme::stationScheme());
    for (Tone tone : {Tone::Green, Tone::Red, Tone::Orange, Tone::Blue, Tone::Grey}) {
        SCOPED_TRACE(Tones::nameOf(tone).toStdString());
        for (const auto& [on, under] : {std::pair{theme.onTone(tone), theme.tone(tone)},
                                        std::pair{theme.onToneContainer(tone), theme.toneContainer(tone)}}) {
            ASSERT_TRUE(on.isValid() && under.isValid());
            EXPECT_GE(contrast(on, under), 4.5);
        }
    }
}
