#include "core/log_categories.h"

#include <cstring>

Q_LOGGING_CATEGORY(lcStation, "station")
Q_LOGGING_CATEGORY(lcSettings, "station.settings")
Q_LOGGING_CATEGORY(lcPreferences, "station.preferences")
Q_LOGGING_CATEGORY(lcSignIn, "station.signin")
Q_LOGGING_CATEGORY(lcRealtime, "station.realtime")
Q_LOGGING_CATEGORY(lcConnection, "station.connection")
Q_LOGGING_CATEGORY(lcWebSocket, "station.websocket")
Q_LOGGING_CATEGORY(lcNetwork, "station.network")
Q_LOGGING_CATEGORY(lcChannel, "station.channel")
Q_LOGGING_CATEGORY(lcPrinting, "station.printing")
Q_LOGGING_CATEGORY(lcHistory, "station.history")
Q_LOGGING_CATEGORY(lcPreview, "station.preview")
Q_LOGGING_CATEGORY(lcAutostart, "station.autostart")

const char* diagnosticPrefixOf(const char* categoryName)
{
    static const struct
    {
        const char* name;
        const char* prefix;
    } prefixes[] = {
        {"station.realtime", "Realtime: "}, {"station.websocket", "WebSocket: "}, {"station.network", "Network: "},
        {"station.history", "History: "},   {"station.preview", "Preview: "},     {"station.autostart", "Autostart: "},
    };
    if (!categoryName)
        return nullptr;
    for (const auto& p : prefixes)
        if (std::strcmp(categoryName, p.name) == 0)
            return p.prefix;
    if (std::strcmp(categoryName, "station") == 0 || std::strncmp(categoryName, "station.", 8) == 0)
        return "";
    return nullptr;
}
