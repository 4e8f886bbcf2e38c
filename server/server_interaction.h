#pragma once
// The server has no person to ask: messages of the access check are kept for the log and
// every question is answered "no".
#include <string>
#include <vector>

#include "core/common/interaction.h"

namespace vellumark::server {

class ServerInteraction : public common::SilentInteraction {
  public:
    void showMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> messages;
};

}  // namespace vellumark::server
