#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace vornik::render {

// A least-recently-used cache by text key, bounded by an entry count and a summed cost
// (bytes of pixels, say). Inserting past either bound evicts the oldest entries, so a
// long-running animation that keeps producing new sizes cannot grow it without end.
template <class V>
class LruCache {
 public:
  LruCache(std::size_t maxEntries, std::size_t maxCost) : maxEntries_(maxEntries), maxCost_(maxCost) {}

  // The value, marked as the most recently used; null when absent.
  V* Find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->value;
  }

  V& Insert(const std::string& key, V value, std::size_t cost) {
    Erase(key);
    entries_.push_front(Entry{key, std::move(value), cost});
    index_[key] = entries_.begin();
    cost_ += cost;
    // The new entry itself is never evicted, even if it alone exceeds the cost bound.
    while (entries_.size() > 1 && (entries_.size() > maxEntries_ || cost_ > maxCost_)) {
      cost_ -= entries_.back().cost;
      index_.erase(entries_.back().key);
      entries_.pop_back();
    }
    return entries_.front().value;
  }

  void Erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    cost_ -= it->second->cost;
    entries_.erase(it->second);
    index_.erase(it);
  }

  void Clear() {
    index_.clear();
    entries_.clear();
    cost_ = 0;
  }

  std::size_t Size() const { return entries_.size(); }
  std::size_t Cost() const { return cost_; }

 private:
  struct Entry {
    std::string key;
    V value;
    std::size_t cost;
  };
  std::size_t maxEntries_;
  std::size_t maxCost_;
  std::size_t cost_ = 0;
  std::list<Entry> entries_;
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};

}  // namespace vornik::render
