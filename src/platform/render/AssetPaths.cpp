/*
 * Finds the folder of picture files and turns a picture's path into a file name inside it. The
 * folder comes from the environment, or else from where the running program lies; the picture's
 * path is checked purely as text, without touching the disk.
 */
#include "platform/render/AssetPaths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace vornik::render {
namespace {

constexpr std::size_t MaxPathLength = 200;

// Compares ASCII ranges directly, so the locale has no say and bytes of UTF-8 letters are refused.
bool PlainChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '/';
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Every segment between slashes is non-empty and not "." or "..".
bool PlainSegments(std::string_view path) {
  std::size_t start = 0;
  // The <= lets a trailing slash yield a last, empty segment: "a/" is refused, and so are "/a" and
  // "a//b".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::string AssetDirectory() {
  const char* fromEnv = std::getenv("VORNIK_ASSETS");
  if (fromEnv != nullptr && *fromEnv != '\0') return fromEnv;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return VORNIK_ASSET_DIR;
  // /proc/self/exe gives a path with links resolved, so the build folder is resolved too before
  // the two are compared.
  std::filesystem::path buildTree = std::filesystem::weakly_canonical(VORNIK_BUILD_DIR, error);
  if (error) buildTree = VORNIK_BUILD_DIR;
  return AssetDirectoryFor(program, buildTree, VORNIK_ASSET_DIR);
}

std::string AssetDirectoryFor(const std::filesystem::path& program, const std::filesystem::path& buildTree,
                              const std::filesystem::path& sourceAssets) {
  // /opt/x/bin/app gives /opt/x/share/vornik/assets.
  const std::filesystem::path beside =
      (program.parent_path() / ".." / "share" / "vornik" / "assets").lexically_normal();
  std::error_code error;
  if (std::filesystem::is_directory(beside, error)) return beside.string();
  // Paths are compared component by component, so /src/build does not match a program in
  // /src/build2.
  const bool inBuildTree =
      std::mismatch(buildTree.begin(), buildTree.end(), program.begin(), program.end()).first == buildTree.end();
  return inBuildTree ? sourceAssets.string() : beside.string();
}

std::optional<std::string> PictureFile(std::string_view assetDir, std::string_view spritePath) {
  if (spritePath.empty() || spritePath.size() > MaxPathLength) return std::nullopt;
  for (char c : spritePath) {
    if (!PlainChar(c)) return std::nullopt;
  }
  if (!PlainSegments(spritePath)) return std::nullopt;
  std::string file(assetDir);
  if (!file.empty() && file.back() != '/') file += '/';
  file += spritePath;
  // Other endings count as part of the name: "a.b" becomes "a.b.svg".
  if (!EndsWith(spritePath, ".svg") && !EndsWith(spritePath, ".png")) file += ".svg";
  return file;
}

}  // namespace vornik::render
