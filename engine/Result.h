#pragma once
// engine::Result<Texture> picture = DecodeImage(bytes);
// if (picture) Show(*picture); else Log::Warning(picture.Error());
//
// The one way the runtime and the net layer report a failure: a value, or the text that
// says what went wrong (and, where someone can act on it, what to do). Result<> carries
// no value. A failure is made from engine::Failure, so `return Failure("why");` serves
// any Result type.
#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Failure {
    explicit Failure(std::string text) : error(text.empty() ? std::string("failed") : std::move(text)) {}
    std::string error;
};

template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool IsOk() const { return state_.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& Value() {
        assert(IsOk() && "read the value of a failed result");
        return std::get<0>(state_);
    }
    const T& Value() const {
        assert(IsOk() && "read the value of a failed result");
        return std::get<0>(state_);
    }
    // Empty on success.
    const std::string& Error() const {
        static const std::string none;
        return IsOk() ? none : std::get<1>(state_);
    }

private:
    std::variant<T, std::string> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : error_(std::move(failure.error)) {}
    static Result Ok() { return {}; }

    bool IsOk() const { return !error_; }
    explicit operator bool() const { return IsOk(); }
    const std::string& Error() const {
        static const std::string none;
        return error_ ? *error_ : none;
    }

private:
    std::optional<std::string> error_;
};

}  // namespace engine
