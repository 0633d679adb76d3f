#pragma once

#include <cstddef>

#include "common/LayoutLimits.h"

namespace vornik::cloud::limits {

// Sizes and shapes that every input of the service must keep to. The server refuses
// anything larger with a clear error before it reaches the store.
inline constexpr std::size_t kEmailMaxBytes = 254;
inline constexpr std::size_t kPasswordMinCharacters = 7;
inline constexpr std::size_t kPasswordMaxBytes = 1024;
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
