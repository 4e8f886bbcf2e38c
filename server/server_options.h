#pragma once
// The command line of vellumark-server:
//   vellumark-server --archive DIR [--listen HOST:PORT] [--cert FILE --key FILE]
//                    [--users FILE] [--threads N] [--request-timeout SECONDS] [--config DIR]
//                    [--max-hash-checks N] [--connection-idle MINUTES]
//                    [--connection-lifetime MINUTES] [--web DIR] [--web-idle MINUTES]
//                    [--web-lifetime MINUTES]
//   vellumark-server passwd USER [--users FILE]
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "server/http_front.h"

namespace vellumark::server {

inline constexpr const char* kDefaultUsersFile = "/etc/vellumark/users";

// The web viewer's pages and how long its sessions live.
struct WebOptions {
    std::filesystem::path folder;  // empty: the installed pages, else the source tree's
    std::chrono::seconds idle = std::chrono::minutes(30);
    std::chrono::seconds absolute = std::chrono::hours(12);
};

struct ServerOptions {
    bool passwd = false;
    std::string passwdUser;
    std::filesystem::path archive;
    ListenOptions listen;
    ServiceSettings service;
    WebOptions web;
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
