#pragma once

#include <cstddef>

#include "common/AccountLimits.h"
#include "common/LayoutLimits.h"

namespace vornik::cloud::limits {

// Sizes and shapes that every input of the service must keep to. The server refuses
// anything larger with a clear error before it reaches the store.
// The sign-in fields' limits are the app's too (common/AccountLimits.h); a password's
// length is counted in UTF-16 code units, as the app's button counts it.
inline constexpr std::size_t kEmailMaxBytes = account_limits::MaxEmailBytes;
inline constexpr std::size_t kPasswordMinUtf16Units = account_limits::MinPasswordUtf16Units;
inline constexpr std::size_t kPasswordMaxBytes = account_limits::MaxPasswordBytes;
inline constexpr std::size_t kObjectNameMaxBytes = 128;
// Objects hold the app's layout documents, so a document of the largest size the app
// writes is always accepted.
inline constexpr std::size_t kObjectDataMaxBytes = layout::MaxDocumentBytes;
inline constexpr std::size_t kEntriesPerStoreMax = 16;
inline constexpr std::size_t kEntityIdMaxBytes = 64;
inline constexpr std::size_t kCharacterIdMaxBytes = 64;
inline constexpr std::size_t kStatisticNameMaxBytes = 64;
inline constexpr std::size_t kStatisticsPerUpdateMax = 32;
inline constexpr std::size_t kTokenMaxBytes = 128;
// A store request with every entry at the data limit, and room for the rest of it.
inline constexpr std::size_t kRequestBodyMaxBytes = kEntriesPerStoreMax * kObjectDataMaxBytes + 64 * 1024;

static_assert(kObjectDataMaxBytes >= layout::MaxDocumentBytes, "every layout document must fit an object");

}  // namespace vornik::cloud::limits
