/*
 * Reads a picture's size out of SVG text by plain string search, with no XML parser.
 * SvgNaturalSize cuts out the first "<svg" start tag, Attribute picks quoted values from it, and
 * Number and Numbers turn them into floats. A step that cannot read its input returns an empty
 * result, and the caller then moves on to its next source of a size.
 */
#include "platform/render/SvgSize.h"

#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace vornik::render {
namespace {

// The value of attribute name inside the start tag, or nullopt.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  std::size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    // The name must follow white space, so a search for "width" passes over "stroke-width", where
    // a dash stands before it.
    bool boundary = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
    std::size_t p = pos + name.size();
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (boundary && p < tag.size() && tag[p] == '=') {
      ++p;
      while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
      if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
        char quote = tag[p];
        std::size_t end = tag.find(quote, p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return tag.substr(p + 1, end - p - 1);
      }
    }
    pos += name.size();
  }
  return std::nullopt;
}

// The number must start at the first character and may be followed by "px" alone: "24px" gives 24,
// while "50%" or " 24" gives nullopt.
std::optional<float> Number(std::string_view text) {
  std::string copy(text);  // from_chars for float needs no locale
  float value = 0;
  const char* begin = copy.data();
  const char* end = copy.data() + copy.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc{} || ptr == begin) return std::nullopt;
  std::string_view rest(ptr, static_cast<std::size_t>(end - ptr));
  if (!rest.empty() && rest != "px") return std::nullopt;
  return value;
}

std::vector<float> Numbers(std::string_view text) {
  std::vector<float> out;
  std::size_t p = 0;
  while (p < text.size() && out.size() < 8) {
    while (p < text.size() && (std::isspace(static_cast<unsigned char>(text[p])) || text[p] == ',')) ++p;
    std::size_t start = p;
    while (p < text.size() && !std::isspace(static_cast<unsigned char>(text[p])) && text[p] != ',') ++p;
    if (p == start) break;
    auto value = Number(text.substr(start, p - start));
    // One unreadable item voids the list, so the caller's test for four values fails.
    if (!value) return {};
    out.push_back(*value);
  }
  return out;
}

}  // namespace

std::optional<ui::Vec2> SvgNaturalSize(std::string_view document) {
  std::size_t start = document.find("<svg");
  if (start == std::string_view::npos) return std::nullopt;
  std::size_t end = document.find('>', start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view tag = document.substr(start, end - start);

  auto width = Attribute(tag, "width");
  auto height = Attribute(tag, "height");
  if (width && height) {
    auto w = Number(*width);
    auto h = Number(*height);
    // A width of "100%" fails here, and a viewBox of "0 0 24 12" then gives 24 by 12.
    if (w && h && *w > 0 && *h > 0) return ui::Vec2{*w, *h};
  }
  if (auto viewBox = Attribute(tag, "viewBox")) {
    auto values = Numbers(*viewBox);
    if (values.size() == 4 && values[2] > 0 && values[3] > 0) return ui::Vec2{values[2], values[3]};
  }
  return std::nullopt;
}

}  // namespace vornik::render
