#include "cloud/server/HeapTrimmer.h"

#include <malloc.h>

namespace vornik::cloud {

void HeapTrimmer::Grew(std::size_t count) {
  std::size_t peak = peak_.load(std::memory_order_relaxed);
  while (count > peak && !peak_.compare_exchange_weak(peak, count, std::memory_order_relaxed)) {
  }
}

bool HeapTrimmer::Shrank(std::size_t count) {
  if (count == 0 && tailPending_.exchange(false, std::memory_order_relaxed)) {
    peak_.store(0, std::memory_order_relaxed);
    malloc_trim(0);
    return true;
  }
  std::size_t peak = peak_.load(std::memory_order_relaxed);
  if (peak < floor_ || count * 2 > peak) return false;
  // Whoever lowers the peak trims; a thread that lost the race leaves it to the winner.
  if (!peak_.compare_exchange_strong(peak, count, std::memory_order_relaxed)) return false;
  tailPending_.store(count > 0, std::memory_order_relaxed);
  malloc_trim(0);
  return true;
}

}  // namespace vornik::cloud
