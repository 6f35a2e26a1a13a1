#pragma once
// The outcome of an operation that can fail: an ok flag plus, on failure, an error class and
// a readable message. Crosses layer boundaries instead of exceptions.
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

} // namespace ws
