#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vornik::ui {

// An ordered list of handlers for one event type.
//
//   situation                              | behaviour
//   ---------------------------------------|-------------------------------------------
//   Raise with no handler                  | nothing happens
//   Raise                                  | handlers run synchronously, in the order added
//   handler added during a Raise           | not called by that Raise, called by later ones
//   handler removed during a Raise         | not called any more, also by that Raise
//   the same function added twice          | it runs twice (each Add is its own entry)
//   Remove of an unknown or removed id     | nothing happens
template <class... Args>
class HandlerList {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id Add(Handler handler) {
    Id id = nextId_++;
    entries_.push_back({id, std::move(handler), true});
    return id;
  }

  void Remove(Id id) {
    for (auto& entry : entries_) {
      if (entry.id == id) {
        entry.alive = false;
      }
    }
    if (raiseDepth_ == 0) {
      Compact();
    }
  }

  void Clear() {
    for (auto& entry : entries_) {
      entry.alive = false;
    }
    if (raiseDepth_ == 0) {
      Compact();
    }
  }

  void Raise(Args... args) {
    ++raiseDepth_;
    // Handlers added during this raise land behind `count` and are not called now.
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (entries_[i].alive) {
        // Copy: the handler may add entries, which can move the vector's storage.
        Handler handler = entries_[i].handler;
        handler(args...);
      }
    }
    if (--raiseDepth_ == 0) {
      Compact();
    }
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& entry : entries_) {
      n += entry.alive ? 1 : 0;
    }
    return n;
  }

 private:
  struct Entry {
    Id id;
    Handler handler;
    bool alive;
  };

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
  }

  std::vector<Entry> entries_;
  Id nextId_ = 1;
  int raiseDepth_ = 0;
};

}  // namespace vornik::ui
