// The one shape of a core operation's outcome: success, or failure with a
// message a user can act on ("Permission denied opening /dev/ttyUSB0. Add
// your user to \"dialout\"."). Core code reports through it instead of
// exceptions, error codes or out-parameters of text.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace varnel {

class [[nodiscard]] Result {
public:
    static Result Success() { return Result(); }
    static Result Failure(std::string message) { return Result(std::move(message)); }

    bool Ok() const { return !failed; }
    explicit operator bool() const { return !failed; }
    // Empty on success.
    const std::string& Message() const { return message; }

private:
    Result() = default;
    explicit Result(std::string text) : failed(true), message(std::move(text)) {}

    bool failed = false;
    std::string message;
};

// A value, or the failure that kept it from being made.
template <typename T> class [[nodiscard]] ResultOf {
public:
    ResultOf(T value) : value(std::move(value)), outcome(Result::Success()) {}
    ResultOf(Result failure) : outcome(std::move(failure)) {}
    static ResultOf Failure(std::string message) {
        return ResultOf(Result::Failure(std::move(message)));
    }

    bool Ok() const { return value.has_value(); }
    explicit operator bool() const { return value.has_value(); }
    const std::string& Message() const { return outcome.Message(); }
    const Result& Status() const { return outcome; }

    T& Value() { return *value; }
    const T& Value() const { return *value; }
    T* operator->() { return &*value; }
    const T* operator->() const { return &*value; }
    T& operator*() { return *value; }
    const T& operator*() const { return *value; }

private:
    std::optional<T> value;
    Result outcome;
};

} // namespace varnel
