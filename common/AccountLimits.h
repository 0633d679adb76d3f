#pragma once

#include <cstddef>

#include "common/LayoutLimits.h"

namespace vornik::account_limits {

// The sizes of the sign-in fields. The app's fields take at most what the backend service
// accepts, and both count a password's length the same way, so that a sign-in the
// app's button allows is never refused for its size:
//
//   limit                 | value | kept by
//   ----------------------|-------|-----------------------------------------------------
//   MaxEmailBytes         | 254   | the service refuses a longer address; the app's field
//                         |       | takes no more (typed or restored) and says so
//   MaxPasswordBytes      | 1024  | the same for the password
//   MinPasswordUtf16Units | 7     | the app's button needs this many UTF-16 code units,
//                         |       | the service refuses fewer, counted alike (utf8::Utf16Length)
inline constexpr std::size_t MaxEmailBytes = 254;
inline constexpr std::size_t MaxPasswordBytes = 1024;
inline constexpr std::size_t MinPasswordUtf16Units = 7;

// What one account may hold at the backend service and what the app reads of it; one
// set of figures for both sides, so that an account at its caps can always be loaded:
//
//   limit                 | value                  | kept by
//   ----------------------|------------------------|-------------------------------------
//   MaxObjectsPerAccount  | 100                    | the service refuses a store past it
//                         |                        | (the default of its flag)
//   MaxObjectNameBytes    | 128                    | the service refuses a longer name
//   MaxObjectDataBytes    | the layout document's  | the service refuses longer data
//   MaxEntriesPerStore    | 16                     | the service refuses more in one store
//   MaxReadAnswerBytes    | LargestReadAnswerBytes | the app reads an answer this large;
//                         | at the caps above      | the service budgets its answers by it
//   MaxStoreBodyBytes     | LargestStoreBodyBytes  | the service reads a body this large
//
// Names and data go on the wire as JSON strings. A name holds no control characters and
// data is JSON text (checked), so its only bytes that a JSON string escapes are '"',
// '\\' and the whitespace '\t', '\n', '\r': each one becomes two bytes, never more (the
// service writes other text as it is, and so does the app).
inline constexpr std::size_t MaxObjectsPerAccount = 100;
inline constexpr std::size_t MaxObjectNameBytes = 128;
inline constexpr std::size_t MaxObjectDataBytes = layout::MaxDocumentBytes;
inline constexpr std::size_t MaxEntriesPerStore = 16;

// The widest text of one JSON string holding `bytes` bytes, quotes included.
constexpr std::size_t LongestStringBytes(std::size_t bytes) { return 2 + 2 * bytes; }

// The widest whole numbers an object carries: its version (at most 2^53 - 1, 16 digits)
// and a time in milliseconds (a 64-bit integer, 20 characters with its sign).
inline constexpr std::size_t LongestVersionBytes = 16;
inline constexpr std::size_t LongestTimeBytes = 20;

// The longest answer to a read of all objects:
// {"objects":[{"changedAtMs":…,"data":"…","name":"…","version":…},…]} with `objects`
// objects at the given sizes.
constexpr std::size_t LargestReadAnswerBytes(std::size_t objects, std::size_t nameBytes, std::size_t dataBytes) {
  const std::size_t perObject = sizeof("{\"changedAtMs\":,\"data\":,\"name\":,\"version\":},") - 1 + LongestTimeBytes +
                                LongestStringBytes(dataBytes) + LongestStringBytes(nameBytes) + LongestVersionBytes;
  return sizeof("{\"objects\":[]}") - 1 + objects * perObject;
}

// The longest store body with `entries` entries at the given sizes: each entry's
// {"name":…,"data":…,"baseVersion":…} and 64 KiB for the rest of the request (its
// entity, spacing).
constexpr std::size_t LargestStoreBodyBytes(std::size_t entries, std::size_t nameBytes, std::size_t dataBytes) {
  const std::size_t perEntry = sizeof("{\"name\":,\"data\":,\"baseVersion\":},") - 1 + LongestStringBytes(dataBytes) +
                               LongestStringBytes(nameBytes) + LongestVersionBytes;
  return entries * perEntry + 64 * 1024;
}

inline constexpr std::size_t MaxReadAnswerBytes =
    LargestReadAnswerBytes(MaxObjectsPerAccount, MaxObjectNameBytes, MaxObjectDataBytes);
// The kept versions of an account's objects: 20 of each, at most 2,000 in all and 8 MiB
// of data together, each live object's current version among them (the service drops
// the oldest past either limit, never a current version; those alone stay within both).
inline constexpr std::size_t MaxVersionsPerObject = 20;
inline constexpr std::size_t MaxVersionsPerAccount = MaxVersionsPerObject * MaxObjectsPerAccount;
inline constexpr std::size_t MaxVersionBytesPerAccount = std::size_t{8} << 20;
static_assert(MaxVersionBytesPerAccount >= MaxObjectsPerAccount * MaxObjectDataBytes,
              "the current versions alone never pass the byte budget");
// The longest answer the app reads, an account's export: its objects as a read answers
// them; its kept versions, {"changedAtMs":…,"current":…,"data":"…","deleted":…,"name":"…",
// "version":…} each, where only the versions that are not an object's current one carry
// data (so all data of the export together is at most the budget's 8 MiB, escaped); and
// 4 MiB for the rest: the parts bounded by the per-account caps (16 character ids, 32
// statistic names, 32 sessions, the address, a few failure counters) and the tombstones
// of the last days' deletions (over 12,000 at the longest name).
inline constexpr std::size_t LargestVersionListBytes =
    MaxVersionsPerAccount *
        (sizeof("{\"changedAtMs\":,\"current\":false,\"data\":\"\",\"deleted\":false,\"name\":,\"version\":},") - 1 +
         LongestTimeBytes + LongestStringBytes(MaxObjectNameBytes) + LongestVersionBytes) +
    2 * (MaxVersionBytesPerAccount - MaxObjectsPerAccount * MaxObjectDataBytes);
inline constexpr std::size_t MaxExportAnswerBytes = MaxReadAnswerBytes + LargestVersionListBytes + 4 * 1024 * 1024;
inline constexpr std::size_t MaxStoreBodyBytes =
    LargestStoreBodyBytes(MaxEntriesPerStore, MaxObjectNameBytes, MaxObjectDataBytes);

}  // namespace vornik::account_limits
