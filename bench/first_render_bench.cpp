// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

// The first scorecard in a fresh process, timed inside that process: what a
// print request costs right after the station starts. Run without arguments
// it starts itself afresh several times and prints the spread.
#include "scorecard/game.h"
#include "scorecard/scorecard_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int once()
{
    const Game game = Game::sample();
    const auto start = std::chrono::steady_clock::now();
    const QByteArray pdf = ScorecardRenderer::render(game);
    const auto first = std::chrono::steady_clock::now();
    const QByteArray again = ScorecardRenderer::render(game);
    const auto second = std::chrono::steady_clock::now();
    using us = std::chrono::duration<double, std::micro>;
    std::printf("%.1f %.1f %lld\n", us(first - start).count(), us(second - first).count(),
                static_cast<long long>(pdf.size() + 0 * again.size()));
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0)
        return once();

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    // Resolved here: inside popen's shell /proc/self would be the shell.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    const std::string command = std::string("'") + self + "' --once";

    std::vector<double> firsts;
    std::vector<double> seconds;
    long long bytes = 0;
    for (int i = 0; i < runs; ++i) {
        FILE* child = popen(command.c_str(), "r");
        if (!child)
            return 1;
        double first = 0;
        double second = 0;
        if (std::fscanf(child, "%lf %lf %lld", &first, &second, &bytes) == 3) {
            firsts.push_back(first);
            seconds.push_back(second);
        }
        pclose(child);
    }
    if (firsts.empty())
        return 1;
    std::printf("first render in a fresh process, %zu processes: median %.1f us, min %.1f us, max %.1f us\n",
                firsts.size(), median(firsts), *std::min_element(firsts.begin(), firsts.end()),
                *std::max_element(firsts.begin(), firsts.end()));
    std::printf("second render in the same process: median %.1f us\n", median(seconds));
    std::printf("sample PDF: %lld bytes\n", bytes);
    return 0;
}
