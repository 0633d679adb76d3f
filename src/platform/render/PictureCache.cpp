/*
 * Turns a picture path and a pixel size into an SDL texture, backed by three stores: finished
 * textures, raw file contents, and paths that failed. Get asks the failed paths first and the
 * textures next; on a miss it takes the file's bytes from Document, recolours SVG text if wanted,
 * decodes it and uploads the result. The cache owns the textures it hands out, so a Picture holds
 * only until a later Get evicts it or SetColourSwaps clears them.
 */
#include "platform/render/PictureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/log/Log.h"
#include "platform/render/AssetPaths.h"

namespace vornik::render {
namespace {

constexpr std::size_t MaxTextures = 512;
// A 4096 × 4096 texture costs 64 MiB at four bytes a pixel, so three of them fill this budget.
constexpr std::size_t MaxTextureBytes = 192u << 20;
constexpr std::size_t MaxDocuments = 128;
constexpr std::size_t MaxDocumentBytes = 4u << 20;
constexpr std::size_t MaxRememberedMissing = 1024;
constexpr int MaxSide = 4096;

bool HexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char Upper(char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; }

// The match is case-sensitive, and Get treats a file with any other ending as SVG.
bool IsPng(const std::string& file) { return file.size() >= 4 && file.compare(file.size() - 4, 4, ".png") == 0; }

}  // namespace

std::string SwapPictureColours(std::string_view svg, const std::vector<PictureCache::Swap>& swaps) {
  std::string out(svg);
  if (swaps.empty()) return out;
  const std::size_t root = svg.find("<svg");
  const std::size_t rootEnd = root == std::string_view::npos ? root : svg.find('>', root);
  // Only the text between "<svg" and the next '>' is searched, so the same attribute on an inner
  // element does not stop the swaps.
  if (rootEnd != std::string_view::npos &&
      svg.substr(root, rootEnd - root).find("data-theme=\"fixed\"") != std::string_view::npos) {
    return out;
  }
  // The bound leaves room for '#' and six digits, so out[i + k] below stays inside the text.
  for (std::size_t i = 0; i + 7 <= out.size(); ++i) {
    if (out[i] != '#') continue;
    std::string colour = "#";
    for (std::size_t k = 1; k < 7 && HexDigit(out[i + k]); ++k) colour += Upper(out[i + k]);
    // Exactly six digits count: "#fff" is too short and "#11223344" has a seventh digit, so both
    // stay as they are.
    if (colour.size() != 7 || (i + 7 < out.size() && HexDigit(out[i + 7]))) continue;
    for (const auto& [from, to] : swaps) {
      // The colour was upper-cased above, so the first half of a swap must be upper case to match:
      // "#ffaa00" in the text finds "#FFAA00". Requiring seven characters in the partner keeps the
      // text length unchanged.
      if (from == colour && to.size() == 7) {
        out.replace(i, 7, to);
        // Together with the loop's ++i this steps past the replacement, so with swaps A to B and B
        // to C an A ends as B.
        i += 6;
        break;
      }
    }
  }
  return out;
}

void PictureCache::SetColourSwaps(const std::vector<Swap>& swaps) {
  if (swaps == swaps_) return;
  swaps_ = swaps;
  // The cached file texts stay, because swaps are applied to a copy of them. Textures in the
  // pictures' own colours are dropped too.
  textures_.Clear();
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::string assetDir)
    : renderer_(renderer),
      assetDir_(std::move(assetDir)),
      textures_(MaxTextures, MaxTextureBytes),
      documents_(MaxDocuments, MaxDocumentBytes * 4) {}

void PictureCache::ReportMissing(const std::string& spritePath, const std::string& why) {
  // Once the set is full, further failing paths are neither logged nor remembered, so Get tries
  // them again on each call.
  if (missing_.size() >= MaxRememberedMissing) return;
  if (missing_.insert(spritePath).second)
    Log::Warning("render: cannot draw picture \"" + spritePath.substr(0, 80) + "\": " + why);
}

const std::string* PictureCache::Document(const std::string& spritePath, std::string& file) {
  auto path = PictureFile(assetDir_, spritePath);
  if (!path) {
    ReportMissing(spritePath, "not a picture path");
    return nullptr;
  }
  // Set before the cache lookup, because Get needs the file name to tell PNG from SVG even when
  // the text is already cached.
  file = *path;
  if (std::string* hit = documents_.Find(spritePath)) return hit;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ReportMissing(spritePath, "no file " + file);
    return nullptr;
  }
  // Read at most one byte past the limit, in small pieces: the cached text keeps only
  // what the file holds, not a buffer of the largest size allowed.
  std::string bytes;
  char chunk[16 * 1024];
  // A short last read sets the stream's fail state but still reports its bytes through gcount, so
  // the tail is appended before the loop ends.
  while (bytes.size() <= MaxDocumentBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (bytes.size() > MaxDocumentBytes) {
    ReportMissing(spritePath, "file larger than 4 MiB");
    return nullptr;
  }
  // Taken before the call, since the text is moved away in it.
  std::size_t size = bytes.size();
  return &documents_.Insert(spritePath, std::move(bytes), size);
}

PictureCache::Picture PictureCache::Get(const std::string& spritePath, int pixelWidth, int pixelHeight, bool themed) {
  // A remembered failure holds for every size and is not retried while this cache lives, even if
  // the file appears later.
  if (missing_.count(spritePath) != 0) return {};
  pixelWidth = std::clamp(pixelWidth, 1, MaxSide);
  pixelHeight = std::clamp(pixelHeight, 1, MaxSide);
  const bool swap = themed && !swaps_.empty();
  // The separator keeps recoloured and original textures apart, as in "48x48|a.svg" and
  // "48x48!a.svg". With no swaps set, both kinds of request share the '!' entry.
  std::string key = std::to_string(pixelWidth) + 'x' + std::to_string(pixelHeight) + (swap ? '|' : '!') + spritePath;
  if (Entry* hit = textures_.Find(key)) return {hit->texture.get(), hit->width, hit->height};

  std::string file;
  const std::string* document = Document(spritePath, file);
  if (document == nullptr) return {};
  const bool png = IsPng(file);
  const std::string swapped = png || !swap ? std::string() : SwapPictureColours(*document, swaps_);
  const std::string& source = swapped.empty() ? *document : swapped;
  // The stream reads the text in place without copying it, so the source must outlive the decoding
  // below.
  SDL_RWops* rw = SDL_RWFromConstMem(source.data(), static_cast<int>(source.size()));
  // The requested size shapes only SVGs. A 100 × 80 PNG asked for at 50 × 40 comes back as 100 ×
  // 80, which the returned width and height tell the caller.
  SurfacePtr surface(png ? IMG_LoadPNG_RW(rw) : IMG_LoadSizedSVG_RW(rw, pixelWidth, pixelHeight));
  SDL_RWclose(rw);
  if (!surface) {
    ReportMissing(spritePath, std::string("unreadable: ") + IMG_GetError());
    return {};
  }
  Entry entry;
  entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  if (!entry.texture) {
    // Not added to the failed paths, unlike an unreadable file, so the next Get tries again.
    Log::Warning(std::string("render: texture for picture failed: ") + SDL_GetError());
    return {};
  }
  SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
  entry.width = surface->w;
  entry.height = surface->h;
  std::size_t bytes = static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4;
  Entry& stored = textures_.Insert(key, std::move(entry), bytes);
  return {stored.texture.get(), stored.width, stored.height};
}

}  // namespace vornik::render
