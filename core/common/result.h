#pragma once
// Expected failures (bad files, unreachable databases, refused calls) travel as values.
// `message` is the text the system shows the user (UTF-8); `code` tells callers apart.
#include <string>
#include <utility>
#include <variant>

namespace vellumark::common {

enum class ErrorCode {
    kIo,           // a file could not be opened, read, written or created
    kFormat,       // outside input is damaged, truncated or out of range
    kRefused,      // an access rule or a peer said no
    kUnavailable,  // a database or service could not be reached
    kInvalidArgument,
    kCancelled,
};

struct Error {
    ErrorCode code;
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<Error>(state_); }

  private:
    std::variant<T, Error> state_;
};

// For operations that return nothing but may fail.
struct Ok {};
using Status = Result<Ok>;

inline Error makeError(ErrorCode code, std::string message) {
    return Error{code, std::move(message)};
}

}  // namespace vellumark::common
