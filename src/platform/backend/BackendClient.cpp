/*
 * Renders backend errors and store results as text, leaving out codes and messages that are empty.
 */
#include "platform/backend/BackendClient.h"

namespace vornik::backend {

std::string BackendError::ToString() const {
  if (kind == Kind::Transport) {
    return "transport error: " + message;
  }
  // Status 403 with no code and the message "no" gives "service error 403: no".
  std::string text = "service error " + std::to_string(status);
  if (!code.empty()) {
    text += " " + code;
  }
  if (!message.empty()) {
    text += ": " + message;
  }
  return text;
}

// No entries give "[]"; a failed entry reads like "[a: failed (not found)]".
std::string StoreResult::ToString() const {
  std::string text = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      text += ", ";
    }
    text += entries[i].name + ": " + (entries[i].ok ? "ok" : "failed");
    if (!entries[i].message.empty()) {
      text += " (" + entries[i].message + ")";
    }
  }
  return text + "]";
}

}  // namespace vornik::backend
