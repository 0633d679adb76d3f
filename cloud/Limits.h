#pragma once

#include <cstddef>

namespace vornik::cloud::limits {

// Sizes and shapes that every input of the service must keep to. The server refuses
// anything larger with a clear error before it reaches the store.
inline constexpr std::size_t kEmailMaxBytes = 254;
inline constexpr std::size_t kPasswordMinCharacters = 7;
inline constexpr std::size_t kPasswordMaxBytes = 1024;
inline constexpr std::size_t kObjectNameMaxBytes = 128;
inline constexpr std::size_t kObjectDataMaxBytes = 64 * 1024;
inline constexpr std::size_t kEntriesPerStoreMax = 16;
inline constexpr std::size_t kEntityIdMaxBytes = 64;
inline constexpr std::size_t kCharacterIdMaxBytes = 64;
inline constexpr std::size_t kStatisticNameMaxBytes = 64;
inline constexpr std::size_t kStatisticsPerUpdateMax = 32;
inline constexpr std::size_t kTokenMaxBytes = 128;
inline constexpr std::size_t kRequestBodyMaxBytes = 1024 * 1024 + 64 * 1024;

}  // namespace vornik::cloud::limits
