// SPDX-FileCopyrightText: 2026 Brindlecot
// SPDX-License-Identifier: LicenseRef-proprietary

#include "platform/terminal_input.h"

#include <cstdio>
#include <iostream>

#include <termios.h>
#include <unistd.h>

// Reads one line between two terminal switches, the second made only if the first succeeded; end
// of input and a blank line both return an empty string.
std::string readSecretLine(const char* prompt)
{
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios before{};
    bool echoOff = false;
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        if (tcgetattr(STDIN_FILENO, &before) == 0) {
            termios quiet = before;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH also discards unread input typed before echo went off.
            echoOff = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    std::string line;
    std::getline(std::cin, line);
    if (echoOff) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
        // The Return typed was not echoed either.
        std::fputs("\n", stderr);
    }
    // getline strips only the LF, so "abc\r\n" arrives here as "abc\r".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
