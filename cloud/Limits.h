#pragma once

#include <cstddef>
#include <cstdint>

#include "common/AccountLimits.h"
#include "common/LayoutLimits.h"

namespace vornik::cloud::limits {

// Sizes and shapes that every input of the service must keep to. The server refuses
// anything larger with a clear error before it reaches the store.
// The sign-in fields' limits are the app's too (common/AccountLimits.h); a password's
// length is counted in UTF-16 code units, as the app's button counts it.
inline constexpr std::size_t EmailMaxBytes = account_limits::MaxEmailBytes;
inline constexpr std::size_t PasswordMinUtf16Units = account_limits::MinPasswordUtf16Units;
inline constexpr std::size_t PasswordMaxBytes = account_limits::MaxPasswordBytes;
inline constexpr std::size_t ObjectNameMaxBytes = account_limits::MaxObjectNameBytes;
// Objects hold the app's layout documents, so a document of the largest size the app
// writes is always accepted.
inline constexpr std::size_t ObjectDataMaxBytes = account_limits::MaxObjectDataBytes;
inline constexpr std::size_t EntriesPerStoreMax = account_limits::MaxEntriesPerStore;
inline constexpr std::size_t EntityIdMaxBytes = 64;
inline constexpr std::size_t CharacterIdMaxBytes = 64;
inline constexpr std::size_t StatisticNameMaxBytes = 64;
inline constexpr std::size_t StatisticsPerUpdateMax = 32;
inline constexpr std::size_t TokenMaxBytes = 128;
// Object versions count from 1; the highest one a JSON number carries exactly (2^53 - 1).
inline constexpr std::int64_t VersionMax = (std::int64_t{1} << 53) - 1;
// Versions kept of each object (its current one, or its tombstone, among them), of one
// account's objects together, and the bytes of data they may hold (common/AccountLimits.h).
inline constexpr std::size_t HistoryVersionsMax = account_limits::MaxVersionsPerObject;
inline constexpr std::int64_t HistoryRowsPerAccount = account_limits::MaxVersionsPerAccount;
inline constexpr std::int64_t HistoryBytesPerAccount = account_limits::MaxVersionBytesPerAccount;
// A store request with every entry at the data limit, every byte of it escaped, and room
// for the rest of it.
inline constexpr std::size_t RequestBodyMaxBytes = account_limits::MaxStoreBodyBytes;
// The answer to a read of an account at its caps (common/AccountLimits.h).
inline constexpr std::size_t ReadAnswerMaxBytes = account_limits::MaxReadAnswerBytes;
inline constexpr std::size_t ExportAnswerMaxBytes = account_limits::MaxExportAnswerBytes;
// Values (scalars, arrays and objects) in one request body, and how deep they may nest:
// a store of every entry holds about a hundred.
inline constexpr std::size_t RequestValuesMax = 4096;
inline constexpr std::size_t RequestDepthMax = 8;
// The longest member name in a request: statistic names are its only free names.
inline constexpr std::size_t MemberNameMaxBytes = 128;

static_assert(ObjectDataMaxBytes >= layout::MaxDocumentBytes, "every layout document must fit an object");

}  // namespace vornik::cloud::limits
