// The one shape of a core operation's outcome: success, or failure with a
// message a user can act on ("Permission denied opening /dev/ttyUSB0. Add
// your user to \"dialout\"."). Core code reports through it instead of
// exceptions, error codes or out-parameters of text.
#pragma once

#include "common/translatable.h"

#include <optional>
#include <string>
#include <utility>

namespace varnel {

class [[nodiscard]] Result {
public:
    static Result Success() { return Result(); }
    static Result Failure(std::string message) { return Result(std::move(message)); }
    // A message with values, in English and in the windows' language.
    static Result Failure(Said message) {
        Result r(std::move(message.english));
        r.shown = std::move(message.shown);
        return r;
    }

    bool Ok() const { return !failed; }
    explicit operator bool() const { return !failed; }
    // Empty on success. English: for the monitor, logs and the terminal.
    const std::string& Message() const { return message; }
    // What a window shows: the message in the windows' language where it
    // was made with Say, else as Message.
    const std::string& Shown() const { return shown.empty() ? message : shown; }

private:
    Result() = default;
    explicit Result(std::string text) : failed(true), message(std::move(text)) {}

    bool failed = false;
    std::string message;
    std::string shown;
};

// A value, or the failure that kept it from being made.
template <typename T> class [[nodiscard]] ResultOf {
public:
    ResultOf(T value) : value(std::move(value)), outcome(Result::Success()) {}
    ResultOf(Result failure) : outcome(std::move(failure)) {}
    static ResultOf Failure(std::string message) {
        return ResultOf(Result::Failure(std::move(message)));
    }
    static ResultOf Failure(Said message) { return ResultOf(Result::Failure(std::move(message))); }

    bool Ok() const { return value.has_value(); }
    explicit operator bool() const { return value.has_value(); }
    const std::string& Message() const { return outcome.Message(); }
    const std::string& Shown() const { return outcome.Shown(); }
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
