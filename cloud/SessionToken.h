#pragma once

#include <string>
#include <string_view>

namespace vornik::cloud {

// A fresh session token: 256 random bits as 64 lower-case hex digits.
std::string NewSessionToken();
// A fresh entity id: 128 random bits as 32 lower-case hex digits.
std::string NewEntityId();
// The form in which a token is stored and looked up: its SHA-256 as hex. The token
// itself is never stored.
std::string HashSessionToken(std::string_view token);
// True when the text has the shape of a token (64 hex digits).
bool LooksLikeSessionToken(std::string_view token);

}  // namespace vornik::cloud
