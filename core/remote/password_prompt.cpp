/*
 * Reads one line from standard input as a password, with terminal echo off while it is typed and
 * restored afterwards.
 */
#include "core/remote/password_prompt.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace vellumark::remote {

std::string readPassword(const std::string& prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::cerr << prompt << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only ECHO is cleared; canonical input stays on, so the read still ends at Enter.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    // Drops the CR left by input that has CR LF line endings.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // Writes the newline that the user's unechoed Enter did not show.
        std::cerr << '\n';
    }
    return password;
}

}  // namespace vellumark::remote
