// Screenshots as PNG: the same pixels back, RGB for an opaque picture and RGBA otherwise,
// every row with the one filter asked for, and no file left by a failed write.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/PngWriter.h"
#include "support/CaseName.h"
#include "support/ScratchFolder.h"

namespace vornik::render::testing {
namespace {

// A picture with flat areas, edges and a gradient, BGRA bytes; `alpha` for every pixel
// of the lower half (255: opaque).
struct Picture {
  Picture(int w, int h, std::uint8_t alpha) : width(w), height(h), pitch(4 * w + 8), bytes(pitch * h, 0xEE) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &bytes[static_cast<std::size_t>(y * pitch + 4 * x)];
        p[0] = static_cast<std::uint8_t>(x * 7);                           // blue
        p[1] = static_cast<std::uint8_t>(y < h / 3 ? 200 : y * 3);         // green
        p[2] = static_cast<std::uint8_t>((x / 5 + y / 5) % 2 ? 250 : 10);  // red: a chequer
        p[3] = y < h / 2 ? 255 : alpha;
      }
    }
  }
  BgraImage Image() const { return {bytes.data(), width, height, pitch}; }
  int width, height, pitch;
  std::vector<std::uint8_t> bytes;  // the padding at each row's end is never written
};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The colour type from IHDR and the filter byte of every row, read from the file itself.
struct PngLayout {
  int colourType = -1;
  std::vector<int> rowFilters;
};

PngLayout ReadLayout(const std::vector<std::uint8_t>& file) {
  PngLayout layout;
  std::vector<std::uint8_t> compressed;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    std::uint32_t length = BigEndian(&file[at]);
    std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                     file.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const std::uint8_t* data = &file[at + 8];
    if (type == "IHDR") {
      width = BigEndian(data);
      height = BigEndian(data + 4);
      layout.colourType = data[9];
    }
    if (type == "IDAT") compressed.insert(compressed.end(), data, data + length);
    at += 12 + length;
  }
  const std::size_t channels = layout.colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
  const std::size_t stride = 1 + channels * width;
  std::vector<std::uint8_t> raw(stride * height);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, compressed.data(), compressed.size()) != Z_OK || size != raw.size()) return layout;
  for (std::uint32_t y = 0; y < height; ++y) layout.rowFilters.push_back(raw[y * stride]);
  return layout;
}

// The pixels decoded by libpng as BGRA, row after row without padding.
std::vector<std::uint8_t> Decode(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

struct PngCase {
  const char* name;
  std::uint8_t alpha;
  PngOptions::Filter filter;
  int expectedColourType;
  int expectedFilterByte;
  bool opaqueScreen = false;  // written as a screen over an opaque background
};

class PngWriting : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngWriting, WritesTheSamePixelsWithOneRowFilter) {
  const PngCase& c = GetParam();
  Picture picture(61, 47, c.alpha);
  vornik::testing::ScratchFolder folder;
  const std::string path = folder / "picture.png";
  ASSERT_EQ(WritePng(picture.Image(), path, {c.filter, 1, c.opaqueScreen}), "");

  PngLayout layout = ReadLayout(ReadFile(path));
  EXPECT_EQ(layout.colourType, c.expectedColourType);
  ASSERT_EQ(layout.rowFilters.size(), 47u);
  for (int filter : layout.rowFilters) EXPECT_EQ(filter, c.expectedFilterByte);

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> decoded = Decode(path, width, height);
  ASSERT_EQ(width, 61);
  ASSERT_EQ(height, 47);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* at = &picture.bytes[static_cast<std::size_t>(y * picture.pitch + 4 * x)];
      std::vector<int> want(at, at + 4);
      if (c.opaqueScreen) want[3] = 255;  // the colours stay, the alpha is dropped
      const std::uint8_t* got = &decoded[static_cast<std::size_t>(4 * (y * width + x))];
      ASSERT_EQ(std::vector<int>(got, got + 4), want) << "pixel " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PngWriting,
    ::testing::Values(PngCase{"opaque_up", 255, PngOptions::Filter::Up, PNG_COLOR_TYPE_RGB, 2},
                      PngCase{"opaque_sub", 255, PngOptions::Filter::Sub, PNG_COLOR_TYPE_RGB, 1},
                      PngCase{"opaque_none", 255, PngOptions::Filter::None, PNG_COLOR_TYPE_RGB, 0},
                      PngCase{"translucent_up", 128, PngOptions::Filter::Up, PNG_COLOR_TYPE_RGB_ALPHA, 2},
                      PngCase{"transparent_sub", 0, PngOptions::Filter::Sub, PNG_COLOR_TYPE_RGB_ALPHA, 1},
                      PngCase{"screen_a_step_under_opaque", 253, PngOptions::Filter::Up, PNG_COLOR_TYPE_RGB, 2, true}),
    vornik::testing::ByName{});

TEST(PngWriter, OpacityLooksAtEveryPixelButNotThePadding) {
  Picture opaque(9, 4, 255);
  EXPECT_TRUE(IsOpaque(opaque.Image()));
  Picture one(9, 4, 255);
  one.bytes[static_cast<std::size_t>(3 * one.pitch + 4 * 8 + 3)] = 254;  // the last pixel
  EXPECT_FALSE(IsOpaque(one.Image()));
}

TEST(PngWriter, AFailedWriteSaysWhyAndLeavesNoFile) {
  Picture picture(8, 8, 255);
  EXPECT_NE(WritePng(picture.Image(), "/nonexistent-folder/shot.png"), "");
  vornik::testing::ScratchFolder folder;
  EXPECT_EQ(WritePng(BgraImage{}, folder / "empty.png"), "no picture to write");
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));
}

}  // namespace
}  // namespace vornik::render::testing
