#pragma once
// `TPilha`: a last-in first-out stack of variant values. `pop` and `peek` on an empty stack
// give the integer 0.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vellumark::common {

using PilhaValue = std::variant<std::int64_t, double, bool, std::string>;

class TPilha {
  public:
    void push(PilhaValue valor) { values_.push_back(std::move(valor)); }
    PilhaValue pop();
    PilhaValue peek() const;
    std::int64_t count() const { return static_cast<std::int64_t>(values_.size()); }
    void clear() { values_.clear(); }
    // Searched from the bottom.
    bool contains(const PilhaValue& valor) const;

  private:
    std::vector<PilhaValue> values_;
};

}  // namespace vellumark::common
