#include "app/commands.h"

#include <cstdio>

// Placeholder until the command is built.
int runSettingsCommand(const CommandContext&)
{
    std::fprintf(stderr, "print-station: 'settings' is not available in this build\n");
    return 2;
}
