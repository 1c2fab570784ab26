// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/theme_scheme.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ThemeScheme {
namespace {

// Turns one seed colour into the named colours of a light scheme. A table gives each scheme role a
// palette and a tone; lightTonalSpot builds the palettes from the seed's hue, fills the roles in
// table order, then appends the named colours after harmonize has turned them towards the seed.
// The enumerators' values index the palettes array in lightTonalSpot, so the two orders must
// change together.
enum class Palette { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error };

struct RoleTone
{
    const char* name;
    Palette palette;
    double tone;
};

// Tones of the light scheme at standard contrast. At this contrast every
// pair of a role and its "on" role already meets its contrast target, so
// the tones are taken as they are.
const RoleTone LightRoles[] = {
    {"primary", Palette::Primary, 40},
    {"onPrimary", Palette::Primary, 100},
    {"primaryContainer", Palette::Primary, 90},
    {"onPrimaryContainer", Palette::Primary, 30},
    {"inversePrimary", Palette::Primary, 80},
    {"secondary", Palette::Secondary, 40},
    {"onSecondary", Palette::Secondary, 100},
    {"secondaryContainer", Palette::Secondary, 90},
    {"onSecondaryContainer", Palette::Secondary, 30},
    {"tertiary", Palette::Tertiary, 40},
    {"onTertiary", Palette::Tertiary, 100},
    {"tertiaryContainer", Palette::Tertiary, 90},
    {"onTertiaryContainer", Palette::Tertiary, 30},
    {"error", Palette::Error, 40},
    {"onError", Palette::Error, 100},
    {"errorContainer", Palette::Error, 90},
    {"onErrorContainer", Palette::Error, 30},
    {"background", Palette::Neutral, 98},
    {"onBackground", Palette::Neutral, 10},
    {"surface", Palette::Neutral, 98},
    {"onSurface", Palette::Neutral, 10},
    {"surfaceVariant", Palette::NeutralVariant, 90},
    {"onSurfaceVariant", Palette::NeutralVariant, 30},
    {"surfaceDim", Palette::Neutral, 87},
    {"surfaceBright", Palette::Neutral, 98},
    {"surfaceContainerLowest", Palette::Neutral, 100},
    {"surfaceContainerLow", Palette::Neutral, 96},
    {"surfaceContainer", Palette::Neutral, 94},
    {"surfaceContainerHigh", Palette::Neutral, 92},
    {"surfaceContainerHighest", Palette::Neutral, 90},
    {"inverseSurface", Palette::Neutral, 20},
    {"inverseOnSurface", Palette::Neutral, 95},
    {"outline", Palette::NeutralVariant, 50},
    {"outlineVariant", Palette::NeutralVariant, 80},
    {"shadow", Palette::Neutral, 0},
    {"scrim", Palette::Neutral, 0},
    {"surfaceTint", Palette::Primary, 40},
};

} // namespace

Argb Scheme::role(const std::string& name) const
{
    // Scheme roles are searched before the named colours, so a named colour that shared a scheme
    // role's name would be hidden by it.
    for (const std::vector<Role>* list : {&roles, &custom})
        for (const Role& r : *list)
            if (r.name == name)
                return r.argb;
    return 0;
}

Argb harmonize(Argb design, Argb source)
{
    const ThemeHct::Hct from = ThemeHct::fromArgb(design);
    const ThemeHct::Hct to = ThemeHct::fromArgb(source);
    // The angle the shorter way round the circle, 0 to 180. For hues 350 and 10 the plain gap is
    // 340, and 180 - |340 - 180| gives 20, so the rotation is 10.
    const double difference = 180.0 - std::abs(std::abs(from.hue - to.hue) - 180.0);
    const double rotation = std::min(difference * 0.5, 15.0);
    // The sign of the shorter way. std::fmod keeps the sign of its first argument, hence the added
    // 360 and the second fmod: from 350 to 10 is -340, which becomes 20, so the hue goes up. Hues
    // exactly opposite also go up.
    const double towards = std::fmod(std::fmod(to.hue - from.hue, 360.0) + 360.0, 360.0) <= 180.0 ? 1.0 : -1.0;
    // Wraps into [0, 360) on both sides: 350 + 10 becomes 0, and 5 - 15 becomes 350.
    const double hue = std::fmod(std::fmod(from.hue + rotation * towards, 360.0) + 360.0, 360.0);
    return ThemeHct::toArgb(hue, from.chroma, from.tone);
}

std::vector<Role> customColourRoles(Argb seed, const std::string& name, Argb value)
{
    const ThemeHct::Hct harmonised = ThemeHct::fromArgb(harmonize(value, seed));
    // Only hue and chroma go on; the tone of the value is dropped because each role sets its own.
    // A chroma of 30 is raised to 48, one of 70 stays.
    const TonalPalette palette{harmonised.hue, std::max(48.0, harmonised.chroma)};
    std::string capitalised = name;
    // The cast matters: std::toupper is undefined for a negative char other than EOF. "green"
    // gives green, onGreen, greenContainer and onGreenContainer.
    capitalised[0] = char(std::toupper(static_cast<unsigned char>(capitalised[0])));
    return {
        {name, palette.tone(40)},
        {"on" + capitalised, palette.tone(100)},
        {name + "Container", palette.tone(90)},
        {"on" + capitalised + "Container", palette.tone(10)},
    };
}

Role neutralCustomRole(Argb seed, const std::string& name, Argb value)
{
    const ThemeHct::Hct harmonised = ThemeHct::fromArgb(harmonize(value, seed));
    return {name, TonalPalette{harmonised.hue, harmonised.chroma}.tone(40)};
}

Scheme lightTonalSpot(Argb seed)
{
    // The seed's chroma and tone play no part, so two seeds of equal hue get the same colours.
    const double hue = ThemeHct::fromArgb(seed).hue;
    // Tonal spot: a calm primary of the seed's hue, a greyer secondary, a
    // tertiary a sixth of the circle round, near-grey neutrals tinted with
    // the hue; the error palette is the same for every seed.
    const TonalPalette palettes[] = {
        {hue, 36.0}, {hue, 16.0}, {std::fmod(hue + 60.0, 360.0), 24.0}, {hue, 6.0}, {hue, 8.0}, {25.0, 84.0},
    };

    Scheme scheme;
    scheme.seed = seed;
    scheme.roles.reserve(std::size(LightRoles));
    for (const RoleTone& r : LightRoles)
        scheme.roles.push_back({r.name, palettes[int(r.palette)].tone(r.tone)});
    // customColourRoles returns a fresh vector that lives until the inner loop ends, so its roles
    // can be moved out.
    for (const NamedColour& colour : StationCustomColours)
        for (Role& role : customColourRoles(seed, colour.name, colour.value))
            scheme.custom.push_back(std::move(role));
    scheme.custom.push_back(neutralCustomRole(seed, StationGrey.name, StationGrey.value));
    return scheme;
}

} // namespace ThemeScheme
