// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "core/log_categories.h"

#include <cstring>

// Debug lines are detail for whoever chases a fault: off until
// QT_LOGGING_RULES asks for them (see core/diagnostics.h).

Q_LOGGING_CATEGORY(lcStation, "station", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "station.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPreferences, "station.preferences", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSignIn, "station.signin", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRealtime, "station.realtime", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConnection, "station.connection", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWebSocket, "station.websocket", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "station.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcChannel, "station.channel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrinting, "station.printing", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHistory, "station.history", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPreview, "station.preview", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAutostart, "station.autostart", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPower, "station.power", QtInfoMsg)

const char* diagnosticPrefixOf(const char* categoryName)
{
    // Lists just the categories that have a prefix of their own. A station category left out here,
    // such as "station.power", falls through to the empty prefix below.
    static const struct
    {
        const char* name;
        const char* prefix;
    } prefixes[] = {
        {"station.realtime", "Realtime: "}, {"station.websocket", "WebSocket: "}, {"station.network", "Network: "},
        {"station.history", "History: "},   {"station.preview", "Preview: "},     {"station.autostart", "Autostart: "},
    };
    // Must come first, since strcmp needs a real string.
    if (!categoryName)
        return nullptr;
    // Whole names are compared, so "station.network.x" would get the empty prefix, not "Network:
    // ".
    for (const auto& p : prefixes)
        if (std::strcmp(categoryName, p.name) == 0)
            return p.prefix;
    // Tested after the table, because the listed names match here too. The 8 characters include
    // the dot: "station.signin" gives the empty prefix, while "stationery" is foreign and gives
    // nullptr.
    if (std::strcmp(categoryName, "station") == 0 || std::strncmp(categoryName, "station.", 8) == 0)
        return "";
    return nullptr;
}
