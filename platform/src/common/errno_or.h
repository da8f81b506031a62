// A value, or the errno of the call that kept it from being had: carried to
// the caller with the result, never left in errno for it to find later.
#pragma once
#include <optional>
#include <utility>

namespace corvane::platform {

template <typename T>
class ErrnoOr {
 public:
  ErrnoOr(T value) : value_(std::move(value)) {}
  static ErrnoOr Failure(int error) {
    ErrnoOr failed;
    failed.error_ = error;
    return failed;
  }

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  // 0 when there is a value.
  int error() const { return error_; }

 private:
  ErrnoOr() = default;
  std::optional<T> value_;
  int error_ = 0;
};

}  // namespace corvane::platform
