#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace velmoria {

// The managed states of an application, one value per type, looked up by type. The first value
// offered for a type is kept; later offers are refused.
class StateRegistry {
 public:
  template <typename T>
  bool manage(std::shared_ptr<T> state) {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_.emplace(std::type_index(typeid(T)), std::move(state)).second;
  }

  template <typename T>
  T* try_get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = states_.find(std::type_index(typeid(T)));
    return found == states_.end() ? nullptr : static_cast<T*>(found->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace velmoria
