#pragma once

#include <cstddef>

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

}  // namespace vornik::account_limits
