#include "platform/render/PngWriter.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vornik::render {
namespace {

// libpng reports errors by longjmp out of its calls. Everything the jump passes over is
// plain C data, so no destructor is skipped; the message is kept for the caller.
struct PngFailure {
  char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

int FilterFlag(PngOptions::Filter filter) {
  switch (filter) {
    case PngOptions::Filter::None:
      return PNG_FILTER_NONE;
    case PngOptions::Filter::Sub:
      return PNG_FILTER_SUB;
    case PngOptions::Filter::Up:
      return PNG_FILTER_UP;
  }
  return PNG_FILTER_UP;
}

// Encodes into an open file; false with failure->message set when libpng gave up.
bool Encode(std::FILE* file, const BgraImage& image, const PngOptions& options, bool opaque, png_bytepp rows,
            PngFailure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (failure->message[0] == '\0') std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  png_init_io(png, file);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterFlag(options.filter));
  png_set_compression_level(png, options.zlibLevel < 0 ? 0 : options.zlibLevel > 9 ? 9 : options.zlibLevel);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // The rows stay as they are in memory: libpng swaps blue and red and, for RGB, drops
  // the fourth byte of each pixel while it writes.
  png_set_bgr(png);
  if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool IsOpaque(const BgraImage& image) {
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels + static_cast<std::ptrdiff_t>(y) * image.pitch;
    for (int x = 0; x < image.width; ++x) {
      if (row[4 * x + 3] != 255) return false;
    }
  }
  return true;
}

std::string WritePng(const BgraImage& image, const std::string& path, const PngOptions& options) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || image.pitch < 4 * image.width) {
    return "no picture to write";
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // libpng only reads the rows; its interface is not const-correct.
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(image.pixels + static_cast<std::ptrdiff_t>(y) * image.pitch);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::strerror(errno);
  PngFailure failure;
  bool encoded = Encode(file, image, options, options.opaqueScreen || IsOpaque(image), rows.data(), &failure);
  bool closed = std::fclose(file) == 0;
  if (encoded && closed) return {};
  std::remove(path.c_str());
  return encoded ? std::string("cannot finish writing the file") : std::string(failure.message);
}

}  // namespace vornik::render
