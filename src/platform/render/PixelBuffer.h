#pragma once

#include <cstddef>

namespace vornik::render {

// Zeroed memory for a large surface's pixels, straight from the kernel: its pages are
// zero until written, so nothing clears them twice (SDL's own surfaces are cleared with a
// memset that faults in every 4 KiB page before the first frame paints them all again),
// and it asks for 2 MiB pages, which a 1080 × 2400 screen fills with five faults instead
// of about 2500. Empty (data() null) when the kernel refuses the mapping.
class PixelBuffer {
 public:
  explicit PixelBuffer(std::size_t bytes);
  ~PixelBuffer();
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  void* data() const { return data_; }

 private:
  void* data_ = nullptr;
  std::size_t mapped_ = 0;
};

}  // namespace vornik::render
