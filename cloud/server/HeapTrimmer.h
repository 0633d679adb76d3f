#pragma once

#include <atomic>
#include <cstddef>

namespace vornik::cloud {

// Gives heap memory back to the system once what held it is gone. The C library keeps
// freed memory inside the process for reuse: after 10,000 connections had each read a
// request and closed, the server stayed five times its idle size. A trimmer follows a
// count of holders (open connections, read buffers): when the count falls to half the
// most there were since the last trim, and that most was at least `floor`, the heap is
// trimmed once (malloc_trim), and once more when such a wave's last holder is gone (the
// halvings stop at the floor, and what the tail held would stay). A wave of releases thus
// costs one trim per halving and one at its end, and a steady load none. Safe from many
// threads: one of them trims.
class HeapTrimmer {
 public:
  explicit HeapTrimmer(std::size_t floor = 256) : floor_(floor) {}

  // The count just after it grew, or shrank; Shrank answers whether it trimmed.
  void Grew(std::size_t count);
  bool Shrank(std::size_t count);

 private:
  const std::size_t floor_;
  std::atomic<std::size_t> peak_{0};
  std::atomic<bool> tailPending_{false};  // a halving trimmed, and the count has not reached 0
};

}  // namespace vornik::cloud
