#include "cloud/Validation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/Limits.h"
#include "common/Utf8.h"

namespace vornik::cloud {
namespace {

// Decodes valid UTF-8 into code points; nothing for malformed text (overlong forms,
// surrogates, values past U+10FFFF, truncated sequences).
std::optional<std::vector<std::uint32_t>> DecodeUtf8(std::string_view text) {
  std::vector<std::uint32_t> points;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    // The smallest code point that needs this many bytes; a smaller result is an overlong form. C0
    // 80 decodes to 0, below 0x80, and is refused.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
      length = 1, point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
      // A continuation byte (80 to BF) in lead position ends here, as do F8 to FF.
      return std::nullopt;
    }
    // Must come before the loop below, which reads text[i + k] without a bounds test of its own.
    if (i + length > text.size()) {
      return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return std::nullopt;
      }
      // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
      point = (point << 6) | (next & 0x3F);
    }
    // Four bytes can carry values up to 0x1FFFFF, so the upper bound needs its own test.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return std::nullopt;
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

// Covers 80 to 9F as well, which works only on decoded code points: in raw UTF-8 those byte values
// are ordinary continuation bytes.
bool IsControl(std::uint32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

// Text of 1..maxBytes bytes of valid UTF-8 without control characters.
Expected<void> CheckPlainText(std::string_view text, std::size_t maxBytes, const std::string& what) {
  if (text.empty()) {
    return Fail(what + " is empty");
  }
  if (text.size() > maxBytes) {
    return Fail(what + " is longer than " + std::to_string(maxBytes) + " bytes");
  }
  const auto points = DecodeUtf8(text);
  if (!points) {
    return Fail(what + " is not valid UTF-8");
  }
  if (std::any_of(points->begin(), points->end(), IsControl)) {
    return Fail(what + " contains a control character");
  }
  return {};
}

// 1..maxBytes bytes of visible ASCII (no space).
Expected<void> CheckToken(std::string_view text, std::size_t maxBytes, const std::string& what) {
  if (text.empty()) {
    return Fail(what + " is empty");
  }
  if (text.size() > maxBytes) {
    return Fail(what + " is longer than " + std::to_string(maxBytes) + " bytes");
  }
  for (char c : text) {
    if (c <= 0x20 || c >= 0x7F) {
      return Fail(what + " may hold only visible ASCII characters");
    }
  }
  return {};
}

}  // namespace

std::optional<std::size_t> CountUtf8CodePoints(std::string_view text) {
  const auto points = DecodeUtf8(text);
  if (!points) {
    return std::nullopt;
  }
  return points->size();
}

Expected<void> CheckEmail(std::string_view email) {
  TRY(CheckPlainText(email, limits::EmailMaxBytes, "e-mail address"));
  if (email.find(' ') != std::string_view::npos) {
    return Fail("e-mail address contains a space");
  }
  const auto at = email.find('@');
  if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) {
    return Fail("e-mail address must contain exactly one @");
  }
  if (at == 0 || at + 1 == email.size()) {
    return Fail("e-mail address needs a name before and a domain after the @");
  }
  return {};
}

Expected<void> CheckPassword(std::string_view password) {
  if (password.size() > limits::PasswordMaxBytes) {
    return Fail("password is longer than " + std::to_string(limits::PasswordMaxBytes) + " bytes");
  }
  if (!utf8::IsValid(password)) {
    return Fail("password is not valid UTF-8");
  }
  if (utf8::Utf16Length(password) < limits::PasswordMinUtf16Units) {
    return Fail("password must have at least " + std::to_string(limits::PasswordMinUtf16Units) +
                " characters (UTF-16 code units)");
  }
  return {};
}

Expected<void> CheckObjectName(std::string_view name) {
  return CheckPlainText(name, limits::ObjectNameMaxBytes, "object name");
}

Expected<void> CheckObjectData(std::string_view data) {
  if (data.size() > limits::ObjectDataMaxBytes) {
    return Fail("object data is larger than " + std::to_string(limits::ObjectDataMaxBytes) + " bytes");
  }
  if (!nlohmann::json::accept(data)) {
    return Fail("object data is not JSON text");
  }
  return {};
}

Expected<void> CheckEntityId(std::string_view id) { return CheckToken(id, limits::EntityIdMaxBytes, "entity id"); }

Expected<void> CheckCharacterId(std::string_view id) {
  return CheckToken(id, limits::CharacterIdMaxBytes, "character id");
}

Expected<void> CheckStatisticName(std::string_view name) {
  return CheckToken(name, limits::StatisticNameMaxBytes, "statistic name");
}

std::string NormaliseEmail(std::string_view email) {
  std::string normal(email);
  std::transform(normal.begin(), normal.end(), normal.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return normal;
}

std::string FoldCharacterId(std::string_view id) {
  std::string folded(id);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return folded;
}

}  // namespace vornik::cloud
