#pragma once
// The outcome of an operation that can fail: an ok flag plus, on failure, an error class and
// a readable message. Crosses layer boundaries instead of exceptions. A function that can fail
// returns a TResult, or a TValueOr<T> when it gives a value on success; a function's comment
// says when its message is HTML for a page (fixed markup, variable parts escaped once). A value
// that may simply be absent (a lookup, a number that is not one) stays a std::optional.
#include <optional>
#include <string>
#include <utility>

namespace ws {

struct [[nodiscard]] TResult {
    bool Ok = true;
    std::string ErrorClass;
    std::string Message;

    static TResult Success() { return {}; }
    static TResult Failure(std::string errorClass, std::string message) {
        return {false, std::move(errorClass), std::move(message)};
    }
    explicit operator bool() const { return Ok; }
};

// A value, or the failure that kept it from being made.
template <class T> class [[nodiscard]] TValueOr {
  public:
    TValueOr(T value) : value_(std::move(value)) {}
    // failure must not be ok: a value-less success has nothing to give.
    TValueOr(TResult failure) : failure_(std::move(failure)) {
        if (failure_.Ok) failure_ = TResult::Failure("TValueOr", "no value");
    }

    explicit operator bool() const { return value_.has_value(); }
    const T& operator*() const& { return *value_; }
    T& operator*() & { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    // Success() while a value is held.
    const TResult& Failure() const { return failure_; }
    const std::string& Message() const { return failure_.Message; }

  private:
    std::optional<T> value_;
    TResult failure_;
};

} // namespace ws
