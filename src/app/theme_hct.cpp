// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/theme_hct.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ThemeHct {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double Pi = 3.14159265358979323846;

Vec3 mul(const Mat3& m, const Vec3& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Divides the adjugate by the determinant. There is no check for a singular matrix, so a zero
// determinant would give infinities or NaN; both matrices passed in here are fixed and invertible.
Mat3 inverse(const Mat3& m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {Vec3{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
            Vec3{(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
            Vec3{(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
}

// Linear sRGB (0..100) to CIE XYZ under D65; its middle row is the luminance.
const Mat3 SrgbToXyz = {Vec3{0.41233895, 0.35762064, 0.18051042}, Vec3{0.2126, 0.7152, 0.0722},
                        Vec3{0.01932141, 0.11916382, 0.95034478}};
// Derived rather than typed in, so a trip to XYZ and back returns the same colour within rounding.
// It has to stay below SrgbToXyz, since namespace-scope objects that need run-time initialization
// get it in order of definition.
const Mat3 XyzToSrgb = inverse(SrgbToXyz);

// CAM16's chromatic adaptation (CAT16) from XYZ to cone responses.
const Mat3 XyzToCam16Rgb = {Vec3{0.401288, 0.650173, -0.051461}, Vec3{-0.250268, 1.204414, 0.045854},
                            Vec3{-0.002079, 0.048952, 0.953127}};
const Mat3 Cam16RgbToXyz = inverse(XyzToCam16Rgb);

const Vec3 WhitePointD65 = {95.047, 100.0, 108.883};

// The two branches meet at t = e: the cube root gives 6/29, and the line gives (8 + 16) / 116,
// also 6/29. The straight part avoids the cube root's infinite slope at black.
double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labInvF(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa;
}

// Undoes the sRGB transfer curve for one 8-bit channel: 0 gives 0 and 255 gives 100, the scale
// SrgbToXyz expects.
double linearized(int channel)
{
    const double n = channel / 255.0;
    return 100.0 * (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4));
}

int delinearized(double linear)
{
    const double n = linear / 100.0;
    const double v = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    // The clamp also absorbs the slight overshoot inGamut tolerates. A tiny negative input takes
    // the linear branch above, so pow never sees a negative base.
    return std::clamp(int(std::lround(v * 255.0)), 0, 255);
}

Argb argbFromLinear(const Vec3& rgb)
{
    return 0xFF000000u | (Argb(delinearized(rgb[0])) << 16) | (Argb(delinearized(rgb[1])) << 8)
        | Argb(delinearized(rgb[2]));
}

// fmod keeps the sign of its input, hence the second step: -30 becomes 330, and 750 becomes 30.
double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The standard viewing conditions of sRGB as Material uses them: D65 white,
// adapting luminance of a mid-grey (L* 50) at 200 lux, average surround,
// background L* 50, no discounting of the illuminant.
struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    // The order matters, as each value feeds later ones. L* 50 is Y 18.42, so the adapting
    // luminance is about 11.7; surround 2 gives f = 1 and c = 0.69, and d comes to about 0.85.
    ViewingConditions()
    {
        const double adaptingLuminance = (200.0 / Pi) * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 rgbW = mul(XyzToCam16Rgb, WhitePointD65);
        const double f = 0.8 + surround / 10.0;
        c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        nc = f;
        // Each cone's gain blends full adaptation to the white (100 / rgbW) with none (1),
        // weighted by d.
        for (int i = 0; i < 3; ++i)
            rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        n = yFromLstar(backgroundLstar) / WhitePointD65[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 rgbA;
        // The white goes through the same compression as any colour in jchFromXyz; aw is therefore
        // the achromatic response that maps to J = 100. Change one and the other must follow.
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        fLRoot = std::pow(fl, 0.25);
    }
};

const ViewingConditions& vc()
{
    static const ViewingConditions conditions;
    return conditions;
}

// CAM16 lightness J, chroma C and hue h of a colour given in XYZ.
struct Jch
{
    double j, c, h;
};

Jch jchFromXyz(const Vec3& xyz)
{
    const ViewingConditions& v = vc();
    const Vec3 rgbC = mul(XyzToCam16Rgb, xyz);
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        // The magnitude is compressed and the sign put back afterwards, because a fractional power
        // of a negative cone response would be NaN.
        const double dd = v.rgbD[i] * rgbC[i];
        const double af = std::pow(v.fl * std::abs(dd) / 100.0, 0.42);
        rgbA[i] = (dd < 0 ? -1.0 : 1.0) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / Pi);
    const double ac = p2 * v.nbb;
    const double j = 100.0 * std::pow(ac / v.aw, v.c * v.z);
    // Adding 360 leaves the cosine below unchanged, so xyzFromJch can use the hue unwrapped and
    // still get the same eHue.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * Pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * v.nc * v.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, v.n), 0.73) * std::pow(t, 0.9);
    return {j, alpha * std::sqrt(j / 100.0), hue};
}

Vec3 xyzFromJch(double j, double chroma, double hue)
{
    const ViewingConditions& v = vc();
    // Avoids dividing by zero at j = 0. A zero alpha makes t and gamma zero, so a and b vanish and
    // the result is a neutral.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, v.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * Pi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = v.aw * std::pow(j / 100.0, 1.0 / v.c / v.z);
    const double p1 = eHue * (50000.0 / 13.0) * v.nc * v.ncb;
    const double p2 = ac / v.nbb;
    const double hSin = std::sin(hRad), hCos = std::cos(hRad);
    // In the forward direction t depends on a, b and u together; this solves that relation for the
    // distance from neutral along the known hue.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos, b = gamma * hSin;
    const Vec3 rgbA = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgbF;
    for (int i = 0; i < 3; ++i) {
        // Inverts the 400x / (x + 27.13) compression. Past 400 the quotient turns negative, and
        // the max keeps it out of the fractional power.
        const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
        const double cone = (rgbA[i] < 0 ? -1.0 : 1.0) * (100.0 / v.fl) * std::pow(base, 1.0 / 0.42);
        rgbF[i] = cone / v.rgbD[i];
    }
    return mul(Cam16RgbToXyz, rgbF);
}

// Linear sRGB of the colour with CAM16 hue and chroma and the luminance
// asked for, found by bisecting on J (luminance grows with J at fixed hue
// and chroma). Empty when no J reaches that luminance.
bool solveLinear(double hue, double chroma, double y, Vec3& linear)
{
    double lo = 0.0, hi = 200.0;
    // Only the upper end needs testing, as J = 0 is the dark end. On failure `linear` is left
    // untouched.
    if (xyzFromJch(hi, chroma, hue)[1] < y)
        return false;
    // 48 halvings narrow the 200-wide range to under 1e-12.
    for (int round = 0; round < 48; ++round) {
        const double mid = 0.5 * (lo + hi);
        (xyzFromJch(mid, chroma, hue)[1] < y ? lo : hi) = mid;
    }
    linear = mul(XyzToSrgb, xyzFromJch(0.5 * (lo + hi), chroma, hue));
    return true;
}

bool inGamut(const Vec3& linear)
{
    // Rounding in the matrix products can push a colour on the cube's edge, such as one with a
    // full channel, just past 0 or 100.
    constexpr double slack = 1e-7;
    return std::all_of(linear.begin(), linear.end(), [](double c) { return c >= -slack && c <= 100.0 + slack; });
}

} // namespace

double yFromLstar(double lstar)
{
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return 116.0 * labF(y / 100.0) - 16.0;
}

// Alpha is ignored. Tone is L* from the luminance, not CAM16's J, so toArgb can hold it exactly
// while solving for J.
Hct fromArgb(Argb argb)
{
    const Vec3 linear = {linearized(int((argb >> 16) & 0xFF)), linearized(int((argb >> 8) & 0xFF)),
                         linearized(int(argb & 0xFF))};
    const Vec3 xyz = mul(SrgbToXyz, linear);
    const Jch jch = jchFromXyz(xyz);
    return {jch.h, jch.c, lstarFromY(xyz[1])};
}

Argb toArgb(double hue, double chroma, double tone)
{
    // Near-zero chroma has no meaningful hue, and at the ends of the tone scale only black or
    // white remains. The clamp makes a tone of -5 black and 120 white.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999) {
        const int grey = delinearized(yFromLstar(std::clamp(tone, 0.0, 100.0)));
        return 0xFF000000u | (Argb(grey) << 16) | (Argb(grey) << 8) | Argb(grey);
    }
    hue = sanitizeDegrees(hue);
    // Every attempt below aims at this one luminance, so an unreachable colour gives up chroma and
    // keeps its hue and tone.
    const double y = yFromLstar(tone);

    Vec3 linear;
    if (solveLinear(hue, chroma, y, linear) && inGamut(linear))
        return argbFromLinear(linear);

    // Out of gamut: the most colourful in-gamut colour of this hue and tone
    // lies on the edge of the sRGB cube; chroma 0 (the grey of this tone)
    // is always inside.
    double inside = 0.0, outside = chroma;
    // SrgbToXyz's luminance row sums to 1, so three equal channels of y have luminance y. This is
    // the answer if no trial fits.
    Vec3 best = {y, y, y};
    // `best` moves only with `inside`, so it stays in gamut throughout. For chroma 100 the first
    // trial is 50, then 75 if it fits or 25 if not.
    for (int round = 0; round < 36; ++round) {
        const double mid = 0.5 * (inside + outside);
        Vec3 candidate;
        if (solveLinear(hue, mid, y, candidate) && inGamut(candidate)) {
            inside = mid;
            best = candidate;
        } else {
            outside = mid;
        }
    }
    return argbFromLinear(best);
}

} // namespace ThemeHct
