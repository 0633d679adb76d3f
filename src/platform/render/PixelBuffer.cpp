#include "platform/render/PixelBuffer.h"

#include <sys/mman.h>

namespace vornik::render {

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
}

PixelBuffer::PixelBuffer(std::size_t bytes) {
  if (bytes == 0) return;
  const std::size_t size = (bytes + HugePage - 1) / HugePage * HugePage;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  // Only advice: without transparent huge pages the mapping works with small ones.
  madvise(p, size, MADV_HUGEPAGE);
  data_ = p;
  mapped_ = size;
}

PixelBuffer::~PixelBuffer() {
  if (data_ != nullptr) munmap(data_, mapped_);
}

}  // namespace vornik::render
