#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vornik {

// The failure most operations report: what went wrong, in words fit for a log line or
// the user, and for the callers that act on the kind of failure a code (an errno value
// for the file operations; 0 when there is nothing to tell apart).
struct Error {
  std::string message;
  int code = 0;
};

// The failing side of an Expected, so that `return Unexpected(error)` reads as what it is.
template <class E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}
  E& Error() & { return error_; }
  E&& Error() && { return std::move(error_); }

 private:
  E error_;
};

template <class E>
Unexpected(E) -> Unexpected<E>;

// The common case: a failure told in words (and a code where one is known).
inline Unexpected<Error> Fail(std::string message, int code = 0) { return Unexpected(Error{std::move(message), code}); }

// A value, or the error that kept it from being made. Marked [[nodiscard]]: dropping one
// drops its error unseen. A failing Expected<T, E> converts into one of any other T with
// the same (or a convertible) error through TRY.
template <class T, class E = Error>
class [[nodiscard]] Expected {
 public:
  using ValueType = T;
  using ErrorType = E;

  // A value or a failure converts implicitly, as into std::expected; the constraint keeps
  // the value constructor from standing in for the copy and the move.
  // NOLINTBEGIN(google-explicit-constructor, bugprone-forwarding-reference-overload)
  // clang-format 14 runs a requires clause into the declaration after it:
  // clang-format off
  template <class U = T>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, Expected>)
  Expected(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <class G>
    requires std::is_constructible_v<E, G&&>
  Expected(Unexpected<G> failure) : state_(std::in_place_index<1>, std::move(failure).Error()) {}
  // clang-format on
  // NOLINTEND(google-explicit-constructor, bugprone-forwarding-reference-overload)

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  // Only when Ok().
  T& Value() & { return std::get<0>(state_); }
  const T& Value() const& { return std::get<0>(state_); }
  T Value() && { return std::move(std::get<0>(state_)); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }

  // Only when !Ok().
  E& Error() & { return std::get<1>(state_); }
  const E& Error() const& { return std::get<1>(state_); }
  E Error() && { return std::move(std::get<1>(state_)); }

  template <class U>
  T ValueOr(U&& otherwise) const& {
    return Ok() ? Value() : static_cast<T>(std::forward<U>(otherwise));
  }
  template <class U>
  T ValueOr(U&& otherwise) && {
    return Ok() ? std::move(std::get<0>(state_)) : static_cast<T>(std::forward<U>(otherwise));
  }

 private:
  std::variant<T, E> state_;
};

// Success that carries nothing, or the error.
template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  using ValueType = void;
  using ErrorType = E;

  Expected() = default;

  // clang-format off
  template <class G>
    requires std::is_constructible_v<E, G&&>
  Expected(Unexpected<G> failure) : error_(std::move(failure).Error()) {}  // NOLINT(google-explicit-constructor)
  // clang-format on

  bool Ok() const { return !error_.has_value(); }
  explicit operator bool() const { return Ok(); }
  void Value() const {}

  // Only when !Ok().
  E& Error() & { return *error_; }
  const E& Error() const& { return *error_; }
  E Error() && { return std::move(*error_); }

 private:
  std::optional<E> error_;
};

}  // namespace vornik

// TRY(expression): evaluates an Expected; on failure returns its error from the enclosing
// function (which returns an Expected whose error it converts to), else the whole
// expression is the value (nothing for Expected<void>). A statement expression, which
// both GCC and Clang know; __extension__ keeps -Wpedantic quiet about it.
#define VORNIK_TRY_JOIN2(a, b) a##b
#define VORNIK_TRY_JOIN(a, b) VORNIK_TRY_JOIN2(a, b)
// NOLINTBEGIN(bugprone-macro-parentheses): name is declared, not evaluated
#define VORNIK_TRY_WITH(name, expression)                                 \
  __extension__({                                                         \
    auto&& name = (expression);                                           \
    if (!name.Ok()) return ::vornik::Unexpected(std::move(name).Error()); \
    std::move(name).Value();                                              \
  })
// NOLINTEND(bugprone-macro-parentheses)
#define TRY(expression) VORNIK_TRY_WITH(VORNIK_TRY_JOIN(vornikTried, __COUNTER__), expression)
