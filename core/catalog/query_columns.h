#pragma once
// Typed receivers for one fetched column: a NULL reads as an empty text or 0. Internal to the
// catalogue's sources, the only ones that see the database library.
#include <cstdint>
#include <string>

#include <soci/soci.h>

namespace vellumark::catalog {

struct TextColumn {
    std::string value;
    soci::indicator indicator = soci::i_null;
    std::string get() const { return indicator == soci::i_ok ? value : std::string(); }
    auto into() { return soci::into(value, indicator); }
};

struct IntColumn {
    int value = 0;
    soci::indicator indicator = soci::i_null;
    std::int32_t get() const { return indicator == soci::i_ok ? value : 0; }
    auto into() { return soci::into(value, indicator); }
};

}  // namespace vellumark::catalog
