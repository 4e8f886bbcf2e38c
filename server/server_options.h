#pragma once
// The command line of vellumark-server:
//   vellumark-server --archive DIR [--listen HOST:PORT] [--cert FILE --key FILE]
//                    [--users FILE] [--threads N] [--request-timeout SECONDS] [--config DIR]
//                    [--max-hash-checks N] [--connection-idle MINUTES]
//                    [--connection-lifetime MINUTES]
//   vellumark-server passwd USER [--users FILE]
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "server/http_front.h"

namespace vellumark::server {

inline constexpr const char* kDefaultUsersFile = "/etc/vellumark/users";

struct ServerOptions {
    bool passwd = false;
    std::string passwdUser;
    std::filesystem::path archive;
    ListenOptions listen;
    ServiceSettings service;
    std::filesystem::path users = kDefaultUsersFile;
    // Where the data link files are looked up first (then the user's and the system's
    // configuration folders).
    std::filesystem::path config;
};

common::Result<ServerOptions> parseServerOptions(const std::vector<std::string>& args);

inline constexpr const char* kServerUsage =
    "uso: vellumark-server --archive DIR [--listen HOST:PORT] [--cert FILE --key FILE] "
    "[--users FILE] [--threads N] [--request-timeout SECONDS] [--config DIR] "
    "[--max-hash-checks N] [--connection-idle MINUTOS] [--connection-lifetime MINUTOS]\n"
    "     vellumark-server passwd USUARIO [--users FILE]\n";

}  // namespace vellumark::server
