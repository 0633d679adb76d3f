#pragma once

#include <cstddef>

#include "common/AccountLimits.h"
#include "common/LayoutLimits.h"

namespace vornik::cloud::limits {

// Sizes and shapes that every input of the service must keep to. The server refuses
// anything larger with a clear error before it reaches the store.
inline constexpr std::size_t kEmailMaxBytes = 254;
inline constexpr std::size_t kPasswordMinCharacters = 7;
inline constexpr std::size_t kPasswordMaxBytes = 1024;
inline constexpr std::size_t kObjectNameMaxBytes = account::MaxObjectNameBytes;
// Objects hold the app's layout documents, so a document of the largest size the app
// writes is always accepted.
inline constexpr std::size_t kObjectDataMaxBytes = account::MaxObjectDataBytes;
inline constexpr std::size_t kEntriesPerStoreMax = account::MaxEntriesPerStore;
inline constexpr std::size_t kEntityIdMaxBytes = 64;
inline constexpr std::size_t kCharacterIdMaxBytes = 64;
inline constexpr std::size_t kStatisticNameMaxBytes = 64;
inline constexpr std::size_t kStatisticsPerUpdateMax = 32;
inline constexpr std::size_t kTokenMaxBytes = 128;
// A store request with every entry at the data limit, every byte of it escaped, and room
// for the rest of it.
inline constexpr std::size_t kRequestBodyMaxBytes = account::MaxStoreBodyBytes;
// The answer to a read of an account at its caps (common/AccountLimits.h).
inline constexpr std::size_t kReadAnswerMaxBytes = account::MaxReadAnswerBytes;
// Values (scalars, arrays and objects) in one request body, and how deep they may nest:
// a store of every entry holds about a hundred.
inline constexpr std::size_t kRequestValuesMax = 4096;
inline constexpr std::size_t kRequestDepthMax = 8;
// The longest member name in a request: statistic names are its only free names.
inline constexpr std::size_t kMemberNameMaxBytes = 128;

static_assert(kObjectDataMaxBytes >= layout::MaxDocumentBytes, "every layout document must fit an object");

}  // namespace vornik::cloud::limits
