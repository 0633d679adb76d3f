#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/Expected.h"

namespace vornik::cloud {

// Pure checks of the service's inputs. Each fails with the reason an input is refused.
Expected<void> CheckEmail(std::string_view email);
Expected<void> CheckPassword(std::string_view password);
Expected<void> CheckObjectName(std::string_view name);
Expected<void> CheckObjectData(std::string_view data);
Expected<void> CheckEntityId(std::string_view id);
Expected<void> CheckCharacterId(std::string_view id);
Expected<void> CheckStatisticName(std::string_view name);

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
