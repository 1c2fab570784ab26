// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

#include "app/theme_hct.h"

#include <string>
#include <vector>

// Material 3 colour schemes built from one seed colour by the tonal-palette
// rules: five key palettes (and the fixed error palette) drawn from the
// seed's hue, each role one tone of one palette.
namespace ThemeScheme {

using ThemeHct::Argb;

// Every tone of one hue and chroma.
struct TonalPalette
{
    double hue = 0;
    double chroma = 0;
    Argb tone(double t) const { return ThemeHct::toArgb(hue, chroma, t); }
};

struct Role
{
    std::string name; // lower camel case, as QML reads it: "onPrimaryContainer"
    Argb argb = 0;
};

struct Scheme
{
    Argb seed = 0;
    std::vector<Role> roles; // in a fixed order, primary first
    std::vector<Role> custom; // the station's named colours, harmonised with the seed

    // The colour of a role (a scheme role or a named colour); 0
    // (transparent) for a name that is not a role.
    Argb role(const std::string& name) const;
};

// The light "tonal spot" scheme, Material 3's default for a seed colour,
// with the station's named colours harmonised with the seed.
Scheme lightTonalSpot(Argb seed);

// The station's seed: deep purple.
constexpr Argb StationSeed = 0xFF673AB7;

// `design` with its hue turned towards `source`'s by half the angle between
// them, at most 15 degrees; chroma and tone stay. A green stays a green but
// sits with the scheme.
Argb harmonize(Argb design, Argb source);

// A colour that carries a meaning of its own (green for success, red for
// failure ...) as four roles of the light scheme: `name` (tone 40),
// `onName` (100), `nameContainer` (90), `onNameContainer` (10), from a
// palette of the colour harmonised with `seed`, at least as colourful as a
// primary palette.
std::vector<Role> customColourRoles(Argb seed, const std::string& name, Argb value);

// A neutral that carries a meaning (grey for a quiet line): harmonised with
// `seed`, then tone 40 of its own hue and chroma. The primary-like chroma of
// a custom colour would turn a grey into a colour, and grey's own tone would
// be too faint for text on the surface.
Role neutralCustomRole(Argb seed, const std::string& name, Argb value);

// The colours the station's screens name, each with the value it starts
// from before harmonising: green, red, orange and blue as four roles each,
// grey as one.
struct NamedColour
{
    const char* name;
    Argb value;
};
inline constexpr NamedColour StationCustomColours[] = {
    {"green", 0xFF4CAF50},
    {"red", 0xFFF44336},
    {"orange", 0xFFFF9800},
    {"blue", 0xFF2196F3},
};
inline constexpr NamedColour StationGrey = {"grey", 0xFF9E9E9E};

} // namespace ThemeScheme
