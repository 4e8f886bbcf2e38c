/*
 * Rewrites an infix expression into postfix with one pass over the characters. The operators and
 * "(" are kept on a TPilha as one-character strings, and operatorPrecedence decides when they go
 * out.
 */
#include "core/common/postfix.h"

#include "core/common/pilha.h"

namespace vellumark::common {
namespace {

// Only upper-case letters and digits are operands: "a" is dropped like any unknown character.
constexpr std::string_view kOperands = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kOperators = "+-/*^";

// Anything but a string, such as the 0 from an empty stack, reads as empty text of precedence 0.
std::string asText(const PilhaValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

}  // namespace

int operatorPrecedence(std::string_view oneCharacter) {
    if (oneCharacter.empty()) return 0;
    switch (oneCharacter.front()) {
        case '(':
            return 1;
        case '+':
        case '-':
            return 2;
        case '*':
        case '/':
            return 3;
        case '^':
            return 4;
        default:
            return 0;
    }
}

std::string toPostfix(std::string_view expression) {
    std::string result;
    TPilha stack;
    for (char c : expression) {
        std::string symbol(1, c);
        if (kOperands.find(c) != std::string_view::npos) {
            result += symbol;
        } else if (kOperators.find(c) != std::string_view::npos) {
            // Every operator outranks "(", so a stacked "(" stops the loop. Equal precedence stays
            // stacked: "A-B-C" gives "ABC--".
            while (stack.count() > 0 &&
                   operatorPrecedence(asText(stack.peek())) > operatorPrecedence(symbol)) {
                result += asText(stack.pop());
            }
            stack.push(symbol);
        } else if (c == '(') {
            stack.push(symbol);
        } else if (c == ')') {
            // An unmatched ")" empties the stack: what was waiting goes out, in order.
            while (stack.count() > 0) {
                std::string top = asText(stack.pop());
                if (top == "(") break;
                result += top;
            }
        }
    }
    while (stack.count() > 0) result += asText(stack.pop());
    return result;
}

}  // namespace vellumark::common
