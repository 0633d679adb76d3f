/*
 * Finds the two font files and opens them at the pixel sizes asked for. Locate() settles the paths
 * first, loading fontconfig at run time only when it must; a FontLibrary built from those paths
 * then maps each file once and opens every size from that same memory. Open fonts sit in an LRU
 * cache, so Get() is usually a look-up. SDL_ttf has to be initialised before Get() can open
 * anything, which is the job of MediaLibraries.
 */
#include "platform/render/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "platform/dynamic/SharedLibrary.h"
#include "platform/log/Log.h"

namespace vornik::render {
namespace {

// Serves as both bounds of the cache: Get() inserts each font at cost 1, so count and cost run out
// together. The 25th size pushes out the least recently used one, so callers should ask Get()
// again rather than keep its pointer.
constexpr std::size_t MaxOpenFonts = 24;
constexpr const char* FallbackFolder = "/usr/share/fonts/truetype/dejavu/";

// The few fontconfig functions the look-up needs. fontconfig is opened only when the faces
// are not where Debian puts them: linked, it and its XML parser were mapped by every start.
struct Fontconfig {
  // decltype takes each signature from the header without referring to the function, so the types
  // are checked and nothing needs linking.
  decltype(&::FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
  decltype(&::FcConfigDestroy) configDestroy = nullptr;
  decltype(&::FcNameParse) nameParse = nullptr;
  decltype(&::FcConfigSubstitute) configSubstitute = nullptr;
  decltype(&::FcDefaultSubstitute) defaultSubstitute = nullptr;
  decltype(&::FcFontMatch) fontMatch = nullptr;
  decltype(&::FcPatternGetString) patternGetString = nullptr;
  decltype(&::FcPatternDestroy) patternDestroy = nullptr;

  // False (logged) when libfontconfig cannot be opened or lacks one of them.
  bool Load() {
    SharedLibrary library("libfontconfig.so.1");
    if (!library.Opened()) {
      Log::Write("render: no fontconfig to find the fonts: " + library.Problem());
      return false;
    }
    library.Bind("FcInitLoadConfigAndFonts", initLoadConfigAndFonts);
    library.Bind("FcConfigDestroy", configDestroy);
    library.Bind("FcNameParse", nameParse);
    library.Bind("FcConfigSubstitute", configSubstitute);
    library.Bind("FcDefaultSubstitute", defaultSubstitute);
    library.Bind("FcFontMatch", fontMatch);
    library.Bind("FcPatternGetString", patternGetString);
    library.Bind("FcPatternDestroy", patternDestroy);
    if (!library.Problem().empty()) Log::Write("render: " + library.Problem() + ", which the font look-up needs");
    return library.Problem().empty();
  }
};

// Gives the file path of the matched face, or an empty string when the pattern does not parse or
// the match is another family.
std::string Match(const Fontconfig& fc, FcConfig* config, const char* pattern) {
  std::string file;
  FcPattern* query = fc.nameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (query == nullptr) return file;
  // FcFontMatch expects a query completed by both substitutions, the configuration's rules first
  // and then the defaults.
  fc.configSubstitute(config, query, FcMatchPattern);
  fc.defaultSubstitute(query);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.fontMatch(config, query, &result);
  if (match != nullptr) {
    FcChar8* path = nullptr;
    FcChar8* family = nullptr;
    // Only a real DejaVu face counts: fontconfig answers any pattern with some font.
    if (fc.patternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        fc.patternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(family)) == "DejaVu Sans") {
      // The path belongs to the match, so it is copied before the pattern is destroyed.
      file = reinterpret_cast<const char*>(path);
    }
    fc.patternDestroy(match);
  }
  fc.patternDestroy(query);
  return file;
}

// Decides for one face alone, so one can come from fontconfig and the other from the fallback
// folder. The fallback path is not checked here; if it is missing too, Get() reports it. The
// error_code keeps exists() from throwing.
std::string Existing(const std::string& found, const char* fallbackName) {
  std::error_code ec;
  if (!found.empty() && std::filesystem::exists(found, ec)) return found;
  return std::string(FallbackFolder) + fallbackName;
}

}  // namespace

MediaLibraries::MediaLibraries() {
  // The result is kept so that the destructor calls TTF_Quit() only for a TTF_Init() that
  // succeeded.
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) Log::Warning(std::string("render: font library unavailable: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG);
}

MediaLibraries::~MediaLibraries() {
  IMG_Quit();
  if (ttfReady_) TTF_Quit();
}

// Where Debian's fonts-dejavu-core puts the faces comes first: loading fontconfig's
// configuration and caches costs a few milliseconds of every start. Only a system that
// keeps them elsewhere is asked through fontconfig.
FontLibrary::Files FontLibrary::Locate() {
  Files files{std::string(FallbackFolder) + "DejaVuSans.ttf", std::string(FallbackFolder) + "DejaVuSans-Bold.ttf"};
  std::error_code ec;
  // Both faces must be there: with only the regular one present, fontconfig is asked for both.
  if (std::filesystem::is_regular_file(files.regular, ec) && std::filesystem::is_regular_file(files.bold, ec)) {
    return files;
  }
  files = AskFontconfig();
  files.regular = Existing(files.regular, "DejaVuSans.ttf");
  files.bold = Existing(files.bold, "DejaVuSans-Bold.ttf");
  return files;
}

FontLibrary::Files FontLibrary::AskFontconfig() {
  Files files;
  Fontconfig fc;
  // A failed Load() gives a null config here, which leaves both paths empty for Locate() to fill
  // in.
  if (FcConfig* config = fc.Load() ? fc.initLoadConfigAndFonts() : nullptr) {
    files.regular = Match(fc, config, "DejaVu Sans");
    files.bold = Match(fc, config, "DejaVu Sans:bold");
    fc.configDestroy(config);
  }
  return files;
}

FontLibrary::FontLibrary(Files files) : files_(std::move(files)), fonts_(MaxOpenFonts, MaxOpenFonts) {}

// A mapping that failed stays in its slot too, so the file is not tried again and its problem()
// remains available for the log.
const MappedFile& FontLibrary::Mapped(bool bold) {
  std::unique_ptr<MappedFile>& slot = bold ? boldFile_ : regularFile_;
  if (!slot) slot = std::make_unique<MappedFile>(bold ? files_.bold : files_.regular);
  return *slot;
}

TTF_Font* FontLibrary::Get(bool bold, int pixelSize) {
  // Clamping comes before the key is built, so sizes 0 and 1 share the entry "r1", and 2000 shares
  // "r1024".
  pixelSize = std::clamp(pixelSize, 1, 1024);
  std::string key = (bold ? "b" : "r") + std::to_string(pixelSize);
  if (FontPtr* font = fonts_.Find(key)) return font->get();
  const std::string& file = bold ? files_.bold : files_.regular;
  const MappedFile& mapped = Mapped(bold);
  FontPtr opened;
  // SDL_RWFromConstMem takes its size as an int, so a larger file must not reach the cast.
  if (mapped.data() != nullptr && mapped.size() <= static_cast<std::size_t>(INT_MAX)) {
    // The argument 1 hands the SDL_RWops to SDL_ttf, which closes it with the font or on failure.
    // The bytes remain owned by the mapping.
    opened.reset(TTF_OpenFontRW(SDL_RWFromConstMem(mapped.data(), static_cast<int>(mapped.size())), 1, pixelSize));
  }
  if (!opened) {
    const std::string why = mapped.data() != nullptr ? std::string(TTF_GetError()) : mapped.problem();
    if (!failureLogged_) Log::Warning("render: cannot open font " + file + ": " + why);
    // One flag covers both faces and all sizes, so later failures return null silently. They are
    // not cached either: the next call tries to open the font again.
    failureLogged_ = true;
    return nullptr;
  }
  return fonts_.Insert(key, std::move(opened), 1).get();
}

}  // namespace vornik::render
