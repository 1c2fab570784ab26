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
struct TonalPalette {
    double hue = 0;
    double chroma = 0;
    Argb tone(double t) const { return ThemeHct::toArgb(hue, chroma, t); }
};

struct Role {
    std::string name;   // lower camel case, as QML reads it: "onPrimaryContainer"
    Argb argb = 0;
};

struct Scheme {
    Argb seed = 0;
    std::vector<Role> roles;   // in a fixed order, primary first

    // The colour of a role; 0 (transparent) for a name that is not a role.
    Argb role(const std::string& name) const;
};

// The light "tonal spot" scheme, Material 3's default for a seed colour.
Scheme lightTonalSpot(Argb seed);

// The station's seed: deep purple.
constexpr Argb StationSeed = 0xFF673AB7;

} // namespace ThemeScheme
