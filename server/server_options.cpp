/*
 * Turns the server's argument list into ServerOptions, or into an error whose message ends with
 * the usage text. A leading "passwd USER" switches to password mode, where only --users may
 * follow. Otherwise every flag takes exactly one value, and numbers are range-checked as they are
 * read. The checks that span flags (an archive given, certificate and key paired) run after the
 * loop.
 */
#include "server/server_options.h"

#include <charconv>
#include <chrono>

namespace vellumark::server {
namespace {

common::Error usage(const std::string& why) {
    return common::makeError(common::ErrorCode::kInvalidArgument, why + "\n" + kServerUsage);
}

// True only when all of `text` is a decimal integer inside [low, high]. For example, "12x" stops
// early at 'x', and "300" for threads exceeds 256, so both fail. `out` may already hold the parsed
// number when the range test returns false.
bool parseNumber(const std::string& text, int low, int high, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() && out >= low &&
           out <= high;
}

}  // namespace

common::Result<ServerOptions> parseServerOptions(const std::vector<std::string>& args) {
    ServerOptions o;
    std::size_t i = 0;
    // Only the first argument can select password mode; "passwd" anywhere else is read as an
    // unknown flag.
    if (!args.empty() && args[0] == "passwd") {
        if (args.size() < 2) return usage("passwd precisa do usuário");
        o.passwd = true;
        o.passwdUser = args[1];
        i = 2;
    }
    for (; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Every flag takes the next argument as its value, so a flag left last is refused before
        // its name is even checked.
        if (i + 1 >= args.size()) return usage("valor ausente para " + flag);
        const std::string& value = args[++i];
        // --users is tested before the passwd branch because it is the one flag password mode
        // accepts, as in "passwd ana --users ./users".
        if (flag == "--users") {
            o.users = value;
        } else if (o.passwd) {
            return usage("opção desconhecida para passwd: " + flag);
        } else if (flag == "--archive") {
            o.archive = value;
        } else if (flag == "--config") {
            o.config = value;
        } else if (flag == "--cert") {
            o.listen.certificate = value;
        } else if (flag == "--key") {
            o.listen.key = value;
        } else if (flag == "--threads") {
            if (!parseNumber(value, 1, 256, o.listen.threads)) return usage("--threads inválido");
        } else if (flag == "--request-timeout") {
            if (!parseNumber(value, 1, 3600, o.listen.requestSeconds)) {
                return usage("--request-timeout inválido");
            }
        } else if (flag == "--max-hash-checks") {
            if (!parseNumber(value, 1, 256, o.service.maxHashChecks)) {
                return usage("--max-hash-checks inválido");
            }
        } else if (flag == "--connection-idle" || flag == "--connection-lifetime") {
            int minutes = 0;
            if (!parseNumber(value, 1, 43200, minutes)) return usage(flag + " inválido");
            (flag == "--connection-idle" ? o.service.lifetimes.idle
                                         : o.service.lifetimes.absolute) =
                std::chrono::minutes(minutes);
        } else if (flag == "--web") {
            o.web.folder = value;
        } else if (flag == "--web-idle" || flag == "--web-lifetime") {
            int minutes = 0;
            if (!parseNumber(value, 1, 43200, minutes)) return usage(flag + " inválido");
            (flag == "--web-idle" ? o.web.idle : o.web.absolute) = std::chrono::minutes(minutes);
        } else if (flag == "--listen") {
            // The last colon splits host from port so IPv6 works: "[::1]:8443" gives host "::1"
            // once the brackets are dropped, and port 8443. Port 0 is accepted.
            auto colon = value.rfind(':');
            if (colon == std::string::npos) return usage("--listen espera HOST:PORTA");
            std::string host = value.substr(0, colon);
            if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
                host = host.substr(1, host.size() - 2);
            }
            if (host.empty() || !parseNumber(value.substr(colon + 1), 0, 65535, o.listen.port)) {
                return usage("--listen inválido: " + value);
            }
            o.listen.host = host;
        } else {
            return usage("opção desconhecida: " + flag);
        }
    }
    // Password mode needs no archive or TLS files, so it skips the checks below.
    if (o.passwd) return o;
    if (o.archive.empty()) return usage("--archive é obrigatório");
    // Certificate and key must come together or not at all; one without the other is refused.
    if (o.listen.certificate.empty() != o.listen.key.empty()) {
        return usage("--cert e --key vão juntos");
    }
    return o;
}

}  // namespace vellumark::server
