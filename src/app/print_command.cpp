#include "app/commands.h"

#include <cstdio>

// Placeholder until the command is built.
int runPrintCommand(const CommandContext&)
{
    std::fprintf(stderr, "print-station: 'print' is not available in this build\n");
    return 2;
}
