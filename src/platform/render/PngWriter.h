#pragma once

#include <cstdint>
#include <string>

namespace vornik::render {

// 32-bit pixels as SDL's ARGB8888 keeps them in memory on a little-endian machine: the
// bytes of each pixel are blue, green, red, alpha.
struct BgraImage {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next
};

// How a screenshot is written. Screens are large flat areas: one fixed row filter and a
// fast zlib level give nearly the size of libpng's search over every filter at a
// fraction of its time.
struct PngOptions {
  enum class Filter { None, Sub, Up };
  Filter filter = Filter::Up;
  int zlibLevel = 1;  // 0..9
  // The image is a screen drawn over an opaque background: written as RGB whatever its
  // alpha bytes say. SDL's blending of a translucent picture or text over an opaque pixel
  // leaves its alpha a step or two under 255 (253, 254).
  bool opaqueScreen = false;
};

// Whether every pixel's alpha is 255 (a screenshot of an opaque surface is then written
// as RGB, without the alpha channel).
bool IsOpaque(const BgraImage& image);

// Writes the image as PNG: 8-bit RGB when it is opaque (or options.opaqueScreen), RGBA
// otherwise, same colours either way. Returns an error text, empty on success; a failed write leaves no file.
std::string WritePng(const BgraImage& image, const std::string& path, const PngOptions& options = {});

}  // namespace vornik::render
