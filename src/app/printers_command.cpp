#include "app/commands.h"

#include <cstdio>

// Placeholder until the command is built.
int runPrintersCommand(const CommandContext&)
{
    std::fprintf(stderr, "print-station: 'printers' is not available in this build\n");
    return 2;
}
