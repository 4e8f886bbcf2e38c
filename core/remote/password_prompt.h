#pragma once
// A password typed by a person: asked on stderr and read from the terminal without echo, or
// one line of standard input when that is not a terminal. Never shown, never logged.
#include <string>

namespace vellumark::remote {

std::string readPassword(const std::string& prompt);

}  // namespace vellumark::remote
