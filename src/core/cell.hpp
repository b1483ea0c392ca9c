#pragma once

#include <mutex>
#include <utility>

namespace velmoria {

// One shared value behind its own lock; every access goes through the lock.
template <typename T>
class Cell {
 public:
  Cell() = default;
  explicit Cell(T value) : value_(std::move(value)) {}
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  template <typename F>
  decltype(auto) with_lock(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(f)(value_);
  }

  T get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
  }

  void set(T value) {
    std::lock_guard<std::mutex> lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace velmoria
