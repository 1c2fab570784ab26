// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "app/command_line.h"
#include "app/commands.h"
#include "core/json_text.h"
#include "core/settings.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

// Prints the file it read, the pairs the parser kept and the six settings as
// their readers take them, as one JSON object. Standard output carries the JSON only, so that it
// can be piped into a JSON reader; the missing-file warning goes to standard
// error here.
int runSettingsCommand(const CommandContext& ctx)
{
    // A copy, since ctx is const; the load below uses whatever path it holds after parsing.
    QString envPath = ctx.envPath;
    QStringList positional;
    if (const auto done = CommandLine::parseDescribedCommand(
            ctx.args, envPath,
            "Usage: print-station [--env FILE] settings\n"
            "\n"
            "Prints, as one JSON object, the settings file it read (\"file\", null when\n"
            "none could be read), the pairs that file defines (\"pairs\") and the six\n"
            "settings as the station takes them (\"effective\").\n",
            positional))
        return *done;
    // Refused with status 2 before any file is read. Only the first stray argument is named.
    if (!positional.isEmpty())
        return CommandLine::fail(nullptr,
                                 QStringLiteral("'settings' takes no arguments (got '%1')").arg(positional.first()), 2);

    const Settings settings = Settings::load(envPath, [](const QString& line) {
        // Held in a local so that the bytes outlive the constData pointer used on the next line.
        const QByteArray bytes = line.toUtf8();
        std::fprintf(stderr, "%s\n", bytes.constData());
    });

    // The JSON library expects UTF-8 in its strings, which is what toStdString gives.
    const auto utf8 = [](const QString& s) { return s.toStdString(); };
    // An array of [key, value] arrays keeps the order and a key that occurs twice; in an object
    // the two would fall together.
    nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
    for (const auto& [key, value] : settings.pairs())
        pairs.push_back(nlohmann::ordered_json::array({utf8(key), utf8(value)}));

    // The ordered type writes the keys in the order they are assigned here. Port, limits and flags
    // stay JSON numbers and booleans, not strings.
    nlohmann::ordered_json effective;
    effective["API_BASE_URL"] = utf8(settings.apiBaseUrl());
    effective["NUXT_PUBLIC_PUSHER_APP_KEY"] = utf8(settings.pusherAppKey());
    effective["NUXT_PUBLIC_PUSHER_HOST"] = utf8(settings.pusherHost());
    effective["NUXT_PUBLIC_PUSHER_PORT"] = settings.pusherPort();
    effective["NUXT_PUBLIC_PUSHER_SCHEME"] = utf8(settings.pusherScheme());
    effective["NUXT_PUBLIC_PUSHER_APP_CLUSTER"] = utf8(settings.pusherCluster());
    effective["PRINT_BURST_LIMIT"] = settings.printBurstLimit();
    effective["STATION_GONE_AFTER_SECONDS"] = settings.stationGoneAfterSeconds();
    effective["TOKEN_IN_PREFERENCES_FILE"] = settings.tokenInPreferencesFile();
    effective["useTls"] = settings.useTls();

    nlohmann::ordered_json out;
    // Both arms are spelled out as JSON values because the conditional needs one common type.
    out["file"] =
        settings.file().isEmpty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(utf8(settings.file()));
    out["pairs"] = std::move(pairs);
    out["effective"] = std::move(effective);
    const std::string text = compactJsonUtf8(out) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Output may sit in the buffer until this flush, so a write that fails here, on a full disk
    // for example, gives status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
