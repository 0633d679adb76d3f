#pragma once

// Test output names the client's enums instead of printing their numbers.
#include <ostream>

#include "platform/backend/BackendClient.h"

namespace vornik::backend {

inline void PrintTo(BackendError::Kind kind, std::ostream* out) {
  *out << (kind == BackendError::Kind::Transport ? "Transport" : "Service");
}

}  // namespace vornik::backend
