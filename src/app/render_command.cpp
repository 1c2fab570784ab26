#include "app/commands.h"

#include <cstdio>

// Placeholder until the command is built.
int runRenderCommand(const CommandContext&)
{
    std::fprintf(stderr, "print-station: 'render' is not available in this build\n");
    return 2;
}
