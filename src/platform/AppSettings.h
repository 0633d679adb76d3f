#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace vornik {

// The app's settings for the components that read them, one value per type. Each type is
// defined by the subsystem that reads it, so the platform knows none of them (no endpoint,
// no interval); the app provides them at start from its flags, a test what its case needs.
// A type that was never provided reads as its default value.
class AppSettings {
 public:
  template <class T>
  void Provide(T value) {
    values_[typeid(T)] = std::make_shared<T>(std::move(value));
  }

  template <class T>
  const T& Get() const {
    const auto found = values_.find(typeid(T));
    if (found == values_.end()) {
      static const T unset{};
      return unset;
    }
    return *static_cast<const T*>(found->second.get());
  }

  // The value to change in place, provided as the default first when there is none.
  template <class T>
  T& Edit() {
    auto& slot = values_[typeid(T)];
    if (slot == nullptr) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace vornik
