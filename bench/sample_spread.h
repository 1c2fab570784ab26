// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#pragma once

// How every benchmark sums up its samples, so that a median here means the
// same as a median there: nearest rank on the sorted samples.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// Milliseconds on the wall clock, comparable with pusher-js's
// performance.timeOrigin + performance.now() in another process.
inline double wallClockMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

struct Spread
{
    std::size_t count = 0;
    double min = 0, median = 0, p90 = 0, p99 = 0, mean = 0, max = 0;

    static Spread of(std::vector<double> samples)
    {
        Spread s;
        s.count = samples.size();
        if (samples.empty())
            return s;
        std::sort(samples.begin(), samples.end());
        const std::size_t last = samples.size() - 1;
        const auto at = [&](double q) { return samples[std::min(last, std::size_t(q * double(last) + 0.5))]; };
        s.min = samples.front();
        s.median = at(0.5);
        s.p90 = at(0.9);
        s.p99 = at(0.99);
        s.max = samples.back();
        double sum = 0;
        for (double v : samples)
            sum += v;
        s.mean = sum / double(samples.size());
        return s;
    }
};
