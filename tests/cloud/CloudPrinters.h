/*
 * Overloads of PrintTo that GoogleTest finds through the enum's own namespace, so they must stay
 * in vornik::cloud.
 */
#pragma once

// Test output names the service's enums instead of printing their numbers.
#include <ostream>

#include "cloud/PasswordHasher.h"
#include "cloud/Store.h"
#include "cloud/StoreFactory.h"

namespace vornik::cloud {

// The switch has no default, so a compiler that warns about unhandled enum values can point out a
// new one. A value outside the enum falls through to the end and prints its number, such as
// Verdict(7).
inline void PrintTo(PasswordHasher::Verdict verdict, std::ostream* out) {
  switch (verdict) {
    case PasswordHasher::Verdict::Match:
      *out << "Match";
      return;
    case PasswordHasher::Verdict::Mismatch:
      *out << "Mismatch";
      return;
    case PasswordHasher::Verdict::Busy:
      *out << "Busy";
      return;
  }
  *out << "Verdict(" << static_cast<int>(verdict) << ")";
}

inline void PrintTo(StoreLocation::Kind kind, std::ostream* out) {
  *out << (kind == StoreLocation::Kind::Sqlite ? "Sqlite" : "Postgres");
}

inline void PrintTo(CreateAccountOutcome outcome, std::ostream* out) {
  *out << (outcome == CreateAccountOutcome::Created ? "Created" : "Duplicate");
}

inline void PrintTo(UpdateStatisticsOutcome outcome, std::ostream* out) {
  *out << (outcome == UpdateStatisticsOutcome::Updated ? "Updated" : "NotOwner");
}

}  // namespace vornik::cloud
