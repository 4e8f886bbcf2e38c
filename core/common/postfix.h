#pragma once
// Conversion of a search expression over condition letters to postfix order.
#include <string>
#include <string_view>

namespace vellumark::common {

// "(" 1; "+" "-" 2; "*" "/" 3; "^" 4; anything else 0. Only the first character counts.
int operatorPrecedence(std::string_view oneCharacter);

// Operands A-Z and 0-9 pass through; operators "+-/*^" leave the stack while the operator on
// top binds strictly tighter; other characters are dropped. A ")" without its "(" pops the
// whole stack and is then ignored. "(A+B" gives "AB+(".
std::string toPostfix(std::string_view expression);

}  // namespace vellumark::common
