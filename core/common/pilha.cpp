/*
 * Removes, reads and searches the stack. An empty stack gives the integer 0, so only count() tells
 * emptiness from a pushed 0.
 */
#include "core/common/pilha.h"

#include <algorithm>

namespace vellumark::common {

PilhaValue TPilha::pop() {
    if (values_.empty()) return std::int64_t{0};
    PilhaValue top = std::move(values_.back());
    values_.pop_back();
    return top;
}

PilhaValue TPilha::peek() const {
    if (values_.empty()) return std::int64_t{0};
    return values_.back();
}

bool TPilha::contains(const PilhaValue& valor) const {
    // Variant equality needs the same alternative: the integer 1 does not match the double 1.0.
    return std::find(values_.begin(), values_.end(), valor) != values_.end();
}

}  // namespace vellumark::common
