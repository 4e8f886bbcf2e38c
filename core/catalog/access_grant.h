#pragma once
// What the access check decided for one user and one report, as a value: whoever opens the
// report keeps it, so nothing reads the checker's state after the check.
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/field_blocking_rules.h"
#include "core/render/field_blocker.h"

namespace vellumark::catalog {

struct AccessGrant {
    bool allowed = false;
    // What the user is to see, in order, before any refusal.
    std::vector<std::string> messages;
    // The user's field-blocking rules for this report, and the page builder's hook over them
    // (empty when there are no rules).
    ArrayOfTgArrBloqCampos rules;
    render::FieldBlocker blocker;
    // The login checked, in upper case; empty when nobody could be named.
    std::string userCode;

    bool hasBlockingRules() const { return !rules.empty(); }
    // "Usuário " + user code + `tail`: the refusal each caller words its own way.
    std::string refusal(std::string_view tail) const {
        return "Usuário " + userCode + std::string(tail);
    }

    // A report the report service checked: it refuses and masks on its side, so the viewer
    // opens what it is sent.
    static AccessGrant checkedByService() {
        AccessGrant grant;
        grant.allowed = true;
        return grant;
    }
};

}  // namespace vellumark::catalog
