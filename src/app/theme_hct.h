// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include <cstdint>

// The HCT colour space (hue and chroma of CAM16 under the standard sRGB
// viewing conditions, tone = L* of CIELAB) that Material 3 builds its tonal
// palettes in. Colours travel as 0xAARRGGBB.
namespace ThemeHct {

using Argb = std::uint32_t;

struct Hct
{
    double hue = 0; // degrees, [0, 360)
    double chroma = 0;
    double tone = 0; // L*, [0, 100]
};

// Hue, chroma and tone of an sRGB colour.
Hct fromArgb(Argb argb);

// The sRGB colour with this hue and tone and the chroma asked for, or, when
// that chroma lies outside sRGB at this hue and tone, the most colourful
// colour that does not (hue and tone are kept, chroma gives way).
Argb toArgb(double hue, double chroma, double tone);

double yFromLstar(double lstar);
double lstarFromY(double y);

} // namespace ThemeHct
