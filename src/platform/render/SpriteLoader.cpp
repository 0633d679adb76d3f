/*
 * Gives sprites the natural size found in their picture files. MakeSpriteLoader returns a callable
 * around one SizeTable; on the first request for a path the table resolves it to a file, reads the
 * file's head and takes the size from the PNG header or the SVG root. The table has no lock, so
 * calls must not overlap on several threads.
 */
#include "platform/render/SpriteLoader.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/render/AssetPaths.h"
#include "platform/render/SvgSize.h"

namespace vornik::render {
namespace {

// Only the start of a document is needed for its root element.
constexpr std::size_t HeadBytes = 4096;

std::optional<ui::Vec2> ReadNaturalSize(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(HeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A short file fills just part of the buffer, so the zero padding is cut off before parsing.
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".png") == 0) {
    // PNG: width and height are big-endian words at bytes 16..23 of the IHDR chunk.
    if (head.size() < 24) return std::nullopt;
    auto word = [&](std::size_t at) {
      unsigned v = 0;
      // The cast stops bytes from 0x80 up from sign-extending over the higher ones; 00 00 01 2C
      // gives 300.
      for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(head[at + i]);
      return static_cast<float>(v);
    };
    return ui::Vec2{word(16), word(20)};
  }
  return SvgNaturalSize(head);
}

class SizeTable {
 public:
  explicit SizeTable(std::string assetDir) : assetDir_(std::move(assetDir)) {}

  ui::Sprite Load(const std::string& path) {
    ui::Sprite sprite;
    sprite.path = path;
    auto it = sizes_.find(path);
    // A failure is stored as nullopt, so a bad path is not looked up again.
    if (it == sizes_.end()) it = sizes_.emplace(path, Lookup(path)).first;
    if (it->second) sprite.naturalSize = *it->second;
    return sprite;
  }

 private:
  std::optional<ui::Vec2> Lookup(const std::string& path) const {
    auto file = PictureFile(assetDir_, path);
    if (!file) {
      Log::Write("render: refused picture path \"" + path.substr(0, 80) + "\"");
      return std::nullopt;
    }
    auto size = ReadNaturalSize(*file);
    if (!size) Log::Write("render: no picture for \"" + path + "\" (" + *file + ")");
    return size;
  }

  std::string assetDir_;
  std::unordered_map<std::string, std::optional<ui::Vec2>> sizes_;
};

}  // namespace

ui::Runtime::SpriteLoader MakeSpriteLoader(std::string assetDir) {
  // Shared, so copies of the callable use the same table and keep it alive.
  auto table = std::make_shared<SizeTable>(std::move(assetDir));
  return [table](const std::string& path) { return table->Load(path); };
}

}  // namespace vornik::render
