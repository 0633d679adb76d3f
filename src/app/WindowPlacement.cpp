/*
 * Keeps a window's position and size between runs as a line of JSON. Loading reads the file under
 * a size cap and hands the text to the parser, which takes the four numbers together or none;
 * saving makes the folder first, then writes the file. An empty path, which stands for a missing
 * config folder, loads as nothing and fails to save.
 */
#include "app/WindowPlacement.h"

#include <nlohmann/json.hpp>

#include "common/UserFolders.h"
#include "platform/files/PrivateFiles.h"
#include "platform/files/SmallFile.h"

namespace vornik::app {
namespace {

constexpr std::size_t MaxFileBytes = 4096;
constexpr int MinSide = 100;
constexpr int MaxSide = 16384;
constexpr int MaxOffset = 65536;

std::optional<int> Member(const nlohmann::json& object, const char* name, int min, int max) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  // The range is checked in long long before narrowing, so a width of 5000000000 is refused
  // instead of being cut down to some other int.
  const auto value = it->get<long long>();
  if (value < min || value > max) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
  // With exceptions off, broken text parses to a discarded value, which is no object and so ends
  // as nullopt.
  nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  if (!object.is_object()) return std::nullopt;
  auto x = Member(object, "x", -MaxOffset, MaxOffset);
  auto y = Member(object, "y", -MaxOffset, MaxOffset);
  auto width = Member(object, "width", MinSide, MaxSide);
  auto height = Member(object, "height", MinSide, MaxSide);
  if (!x || !y || !width || !height) return std::nullopt;
  return WindowPlacement{*x, *y, *width, *height};
}

std::string FormatWindowPlacement(const WindowPlacement& p) {
  return nlohmann::json{{"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}}.dump() + "\n";
}

std::filesystem::path WindowPlacementFile() {
  const auto folder = UserFolderPath(UserFolder::Config);
  return folder ? *folder / "window.json" : std::filesystem::path();
}

std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file) {
  if (file.empty()) return std::nullopt;
  const auto read = files::ReadSmallFile(file, MaxFileBytes);
  if (!read || !*read) return std::nullopt;
  return ParseWindowPlacement(**read);
}

Expected<void> SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement) {
  if (file.empty()) return Fail("there is no config folder");
  TRY(files::CreatePrivateFolders(file.parent_path()));
  return files::WritePrivateFileAtomically(file, FormatWindowPlacement(placement));
}

}  // namespace vornik::app
