#pragma once

#include <glib-object.h>

#include <utility>

namespace velmoria {

// Owns one reference of a GObject; takes a floating reference by sinking it.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  explicit GObjectPtr(T* object) : object_(object) {
    if (object_ != nullptr && g_object_is_floating(object_)) g_object_ref_sink(object_);
  }
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  // Copies and moves alike: the parameter is built by the matching constructor.
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) g_object_unref(object_);
    object_ = nullptr;
  }

 private:
  T* object_ = nullptr;
};

// Adds a reference to an object someone else owns.
template <typename T>
GObjectPtr<T> add_ref(T* object) {
  if (object != nullptr) g_object_ref(object);
  return GObjectPtr<T>(object);
}

}  // namespace velmoria
