#pragma once
// The outcome of an operation that can fail: an ok flag plus, on failure, an error kind and a
// readable message. Crosses layer boundaries instead of exceptions. A function that can fail
// returns a TResult, or a TValueOr<T> when it gives a value on success. A message is plain text
// unless the result says it is HTML for a page (fixed markup, variable parts escaped once); a
// page escapes a plain one where it shows it. A value that may simply be absent (a lookup, a
// number that is not one) stays a std::optional.
#include "support/error_kind.h"

#include <optional>
#include <string>
#include <utility>

namespace ws {

struct [[nodiscard]] TResult {
    bool Ok = true;
    TErrorKind Kind = TErrorKind::None;
    std::string Message;
    bool MessageIsHtml = false;

    static TResult Success() { return {}; }
    static TResult Failure(TErrorKind kind, std::string text) {
        return {false, kind, std::move(text), false};
    }
    static TResult HtmlFailure(TErrorKind kind, std::string html) {
        return {false, kind, std::move(html), true};
    }
    // The same failure under another kind, its message as it was.
    TResult As(TErrorKind kind) const& { return {Ok, kind, Message, MessageIsHtml}; }
    std::string_view KindName() const { return ErrorKindName(Kind); }
    // "kind message", as the status line shows a failure.
    std::string KindAndMessage() const { return std::string(KindName()) + " " + Message; }
    explicit operator bool() const { return Ok; }
};

// A value, or the failure that kept it from being made.
template <class T> class [[nodiscard]] TValueOr {
  public:
    TValueOr(T value) : value_(std::move(value)) {}
    // failure must not be ok: a value-less success has nothing to give.
    TValueOr(TResult failure) : failure_(std::move(failure)) {
        if (failure_.Ok) failure_ = TResult::Failure(TErrorKind::NoValue, "no value");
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
