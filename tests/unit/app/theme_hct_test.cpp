#include "app/theme_hct.h"
#include "app/theme_scheme.h"

#include <gtest/gtest.h>

#include <cmath>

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
