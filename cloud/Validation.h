#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornik::cloud {

// Pure checks of the service's inputs. Each returns the reason an input is refused, or
// nothing when it is acceptable.
using Refusal = std::optional<std::string>;

Refusal CheckEmail(std::string_view email);
Refusal CheckPassword(std::string_view password);
Refusal CheckObjectName(std::string_view name);
Refusal CheckObjectData(std::string_view data);
Refusal CheckEntityId(std::string_view id);
Refusal CheckCharacterId(std::string_view id);
Refusal CheckStatisticName(std::string_view name);

// E-mail addresses are matched case-insensitively: the stored and compared form is the
// address with ASCII letters in lower case.
std::string NormaliseEmail(std::string_view email);

// The form under which a character id is reserved, so that ids differing only in letter
// case cannot stand for two characters: Unicode NFC with ASCII letters in lower case. A
// valid character id is visible ASCII (CheckCharacterId), on which NFC changes nothing, so
// the form is the id with A-Z lowered.
std::string FoldCharacterId(std::string_view id);

// Number of Unicode code points of valid UTF-8 text, or nothing when it is not valid UTF-8.
std::optional<std::size_t> CountUtf8CodePoints(std::string_view text);

}  // namespace vornik::cloud
