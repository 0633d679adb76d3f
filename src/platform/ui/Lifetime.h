#pragma once

#include <memory>
#include <utility>

namespace vornik::ui {

// Lives as long as its owner. What may be called after the owner is gone (a backend
// reply, the action of a control that outlives it) is wrapped by Guarded and then does
// nothing. One per owner, not copied with it.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // `f` as a callable that runs it, with the arguments it is called with, only while
  // this lifetime lasts.
  template <class F>
  auto Guarded(F f) const {
    return [alive = std::weak_ptr<const int>(token_), f = std::move(f)](auto&&... args) {
      if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

}  // namespace vornik::ui
