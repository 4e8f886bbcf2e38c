/*
 * Maps a parsed data link to a database back end and the connect string that back end parses.
 * connectionTargetFor normalises the Provider name and hands the file to one builder per back end.
 * Each builder picks the properties it knows, quotes values in its back end's syntax, and fails
 * with kInvalidArgument for whatever it cannot express. A password is passed on only when the data
 * link file is readable by its owner alone (`ownerOnly`).
 */
#include "core/catalog/connection_target.h"

#include "core/common/paths.h"
#include "core/common/text_routines.h"

namespace vellumark::catalog {

namespace {

using common::ErrorCode;
using common::makeError;

common::Error unmapped(const std::string& why) {
    return makeError(ErrorCode::kInvalidArgument, "Arquivo de conexão não suportado: " + why);
}

// "MSDASQL.1" and "msdasql" name the same provider.
std::string providerName(const std::string& provider) {
    // Everything from the first dot on is dropped after upper-casing, for example "msdasql.1"
    // gives "MSDASQL.1" and then "MSDASQL".
    std::string name = common::upperCaseAscii(provider);
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// libpq's key='value' form: backslash and quote escaped.
std::string libpqValue(const std::string& value) {
    // Every value is quoted. For example O'Brien becomes 'O\'Brien', and an empty value would
    // become ''.
    std::string out = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

// Whether `value` is one braced ODBC value: "{", text whose closing braces are all doubled, "}".
bool isBracedValue(const std::string& value) {
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') return false;
    // A closing brace inside must be followed by a second one, and the pair is skipped. "{a}}b}"
    // passes. "{a}b}" fails at index 2, and "{a}}" fails because its inner "a}" has a lone brace.
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] != '}') continue;
        if (i + 2 >= value.size() || value[i + 1] != '}') return false;
        ++i;
    }
    return true;
}

// ODBC's braces protect ';' and '=' in a value; a closing brace is doubled. A value already
// braced passes as it is only when it is one braced value: "{a};PWD=x;{b}" is not.
std::string odbcValue(const std::string& value) {
    // A value with no ';', brace, '=' or space passes bare. Any other value is wrapped in braces
    // with each '}' doubled, for example "a;b}" becomes "{a;b}}}".
    if (value.find_first_of(";{}= ") == std::string::npos) return value;
    if (isBracedValue(value)) return value;
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

bool isPasswordKey(const std::string& key) {
    std::string upper = common::upperCaseAscii(key);
    return upper == "PASSWORD" || upper == "PWD";
}

common::Result<ConnectionTarget> sqliteTarget(const DataLinkFile& file,
                                              std::chrono::seconds timeout) {
    auto source = file.link.value({"Data Source"});
    if (!source || source->empty()) return unmapped("SQLite sem Data Source");
    std::filesystem::path database = common::pathFromOutside(*source);
    // A relative Data Source is taken from the data link file's folder, not the working directory.
    if (database.is_relative()) database = file.path.parent_path() / database;
    std::string name = database.string();
    // The back end splits its string on blanks unless the value is double-quoted, and it has
    // no escape for a quote inside one.
    if (name.find('"') != std::string::npos) return unmapped("nome de arquivo com aspas");
    ConnectionTarget target;
    target.backend = Backend::kSqlite;
    target.sqliteFile = database;
    // For example /data/cat.db with a 30 s timeout gives: db="/data/cat.db" timeout=30.
    target.connectString = "db=\"" + name + "\" timeout=" + std::to_string(timeout.count());
    return target;
}

common::Result<ConnectionTarget> postgresqlTarget(const DataLinkFile& file,
                                                  std::chrono::seconds timeout) {
    const DataLink& link = file.link;
    std::string conninfo;
    auto add = [&](const char* key, const std::optional<std::string>& value) {
        // Missing or empty values are left out, and pairs are separated by one space. For example:
        // host='db1' port='5432'.
        if (!value || value->empty()) return;
        if (!conninfo.empty()) conninfo += ' ';
        conninfo += key;
        conninfo += '=';
        conninfo += libpqValue(*value);
    };
    // DataLink::value returns the earliest property in the file that matches any alias, so file
    // order, not the order of the alias list, decides between aliases.
    add("host", link.value({"Host", "Server", "Data Source"}));
    add("port", link.value({"Port"}));
    add("dbname", link.value({"Database", "Initial Catalog", "Location"}));
    add("user", link.value({"User ID", "User", "UID", "Username"}));
    // Without `ownerOnly`, no password enters the string.
    if (file.ownerOnly) add("password", link.value({"Password", "PWD"}));
    // Always present, for example connect_timeout='15'.
    add("connect_timeout", std::to_string(timeout.count()));
    ConnectionTarget target;
    target.backend = Backend::kPostgresql;
    target.connectString = std::move(conninfo);
    return target;
}

common::Result<ConnectionTarget> odbcTarget(const DataLinkFile& file) {
    std::vector<std::pair<std::string, std::string>> properties;
    // The nested ODBC string is parsed as its own init string. Its pairs come first, followed by
    // the link's other properties, and a key present in both appears twice.
    if (auto extended = file.link.value({"Extended Properties"})) {
        auto inner = parseInitString(*extended);
        if (!inner) return inner.error();
        properties = inner->properties;
    }
    for (const auto& [key, value] : file.link.properties) {
        // Three OLE DB keys are dropped. User ID becomes UID and Data Source becomes DSN, and
        // every other key keeps its spelling.
        std::string upper = common::upperCaseAscii(key);
        if (upper == "PROVIDER" || upper == "EXTENDED PROPERTIES" ||
            upper == "PERSIST SECURITY INFO") {
            continue;
        }
        if (upper == "USER ID")
            properties.emplace_back("UID", value);
        else if (upper == "DATA SOURCE")
            properties.emplace_back("DSN", value);
        else
            properties.emplace_back(key, value);
    }
    std::string odbc;
    bool named = false;
    for (const auto& [key, value] : properties) {
        // Keys are never braced, so a key holding one of these characters would change the
        // string's structure. The whole target is refused instead.
        if (key.find_first_of(";={}") != std::string::npos)
            return unmapped("propriedade ODBC inválida");
        // A password key is silently skipped unless the file is owner-only. When it is kept, it is
        // always written as PWD.
        if (isPasswordKey(key) && !file.ownerOnly) continue;
        std::string upper = common::upperCaseAscii(key);
        // The string is accepted only if some kept key, in any case, is DSN, DRIVER or FILEDSN.
        named = named || upper == "DSN" || upper == "DRIVER" || upper == "FILEDSN";
        if (!odbc.empty()) odbc += ';';
        odbc += (isPasswordKey(key) ? std::string("PWD") : key) + "=" + odbcValue(value);
    }
    if (!named) return unmapped("ODBC sem DSN nem Driver");
    ConnectionTarget target;
    target.backend = Backend::kOdbc;
    target.connectString = std::move(odbc);
    return target;
}

}  // namespace

std::string ConnectionTarget::describe() const {
    // The connect string is never part of the result; only a SQLite target shows its file path.
    switch (backend) {
        case Backend::kSqlite:
            return "SQLite " + sqliteFile.string();
        case Backend::kPostgresql:
            return "PostgreSQL";
        case Backend::kOdbc:
            return "ODBC";
    }
    return {};
}

common::Result<ConnectionTarget> connectionTargetFor(const DataLinkFile& file,
                                                     std::chrono::seconds timeout) {
    // Provider names are compared after providerName, so "PostgreSQL.1" and "pgsql" both select
    // PostgreSQL. An unknown provider is reported as written in the file.
    auto provider = file.link.value({"Provider"});
    if (!provider) return unmapped("Provider ausente");
    std::string name = providerName(*provider);
    if (name == "SQLITE" || name == "SQLITE3") return sqliteTarget(file, timeout);
    if (name == "POSTGRESQL" || name == "PGSQL" || name == "POSTGRES") {
        return postgresqlTarget(file, timeout);
    }
    if (name == "MSDASQL") return odbcTarget(file);
    return unmapped("Provider " + *provider);
}

}  // namespace vellumark::catalog
