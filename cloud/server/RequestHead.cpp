/*
 * Judges a request by its header fields and builds the error answers for a refusal.
 * CheckRequestHead goes from framing to content: it first settles whether the body has a plain
 * length or comes in chunks, then whether its encoding, size and media type are acceptable, and
 * the first rule broken gives the answer. The helpers work on views into the caller's header text,
 * so that text must stay alive during the call.
 */
#include "cloud/server/RequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace vornik::cloud {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal is given no end for b. The casts are needed
  // since tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Calls `each` with every non-empty, trimmed element of the comma lists in `values`.
template <class Each>
void ForEachToken(const std::vector<std::string_view>& values, Each&& each) {
  for (std::string_view value : values) {
    while (!value.empty()) {
      const auto comma = value.find(',');
      // Without a comma the position is npos and substr takes the whole rest, so the last element
      // needs no case of its own.
      const std::string_view token = Trim(value.substr(0, comma));
      if (!token.empty()) {
        each(token);
      }
      value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
  }
}

// A Content-Length value of digits only that fits 64 bits; nothing otherwise.
std::optional<std::uint64_t> ParseLength(std::string_view value) {
  value = Trim(value);
  if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  // After the digit check only overflow can fail here: 18446744073709551616 is one more than 64
  // bits hold.
  if (error != std::errc() || end != value.data() + value.size()) {
    return std::nullopt;
  }
  return length;
}

ServiceError UnsupportedMedia(const std::string& message) { return {415, "unsupported_media_type", message, 0}; }

}  // namespace

ServiceError BodyTooLarge(std::size_t bodyLimit) {
  return {413, "too_large", "the request body is larger than " + std::to_string(bodyLimit) + " bytes", 0};
}

ServiceError UnreadableRequest(const std::string& message) { return {400, "invalid_request", message, 0}; }

bool IsJsonMediaType(std::string_view value) {
  return EqualsIgnoringCase(Trim(value.substr(0, value.find(';'))), "application/json");
}

std::optional<ServiceError> CheckRequestHead(const RequestHead& head, std::size_t bodyLimit) {
  if (!head.contentLength.empty() && !head.transferEncoding.empty()) {
    return UnreadableRequest("the request has both Content-Length and Transfer-Encoding");
  }
  // HTTP/1.0 has no transfer codings, so a peer that sends one cannot be trusted to
  // frame the body the way this server would read it.
  if (head.version < 11 && !head.transferEncoding.empty()) {
    return UnreadableRequest("an HTTP/1.0 request cannot use Transfer-Encoding");
  }
  std::optional<std::uint64_t> length;
  if (head.contentLength.size() > 1) {
    return UnreadableRequest("the request has more than one Content-Length");
  }
  if (head.contentLength.size() == 1) {
    length = ParseLength(head.contentLength.front());
    if (!length) {
      return UnreadableRequest("the request's Content-Length is not a plain number");
    }
  }
  bool chunked = false;
  if (!head.transferEncoding.empty()) {
    // "gzip, chunked" counts two codings and leaves chunked false; an empty field counts none and
    // is refused too. The number of fields is tested as well, because "chunked" beside an empty
    // second field still counts one coding.
    std::size_t codings = 0;
    ForEachToken(head.transferEncoding, [&](std::string_view coding) {
      ++codings;
      chunked = codings == 1 && EqualsIgnoringCase(coding, "chunked");
    });
    if (!chunked || codings != 1 || head.transferEncoding.size() != 1) {
      return UnreadableRequest("the only Transfer-Encoding accepted is chunked");
    }
  }
  bool encoded = false;
  ForEachToken(head.contentEncoding,
               [&](std::string_view coding) { encoded = encoded || !EqualsIgnoringCase(coding, "identity"); });
  if (encoded) {
    return UnsupportedMedia("the request body must not be compressed (Content-Encoding identity only)");
  }
  if (length && *length > bodyLimit) {
    return BodyTooLarge(bodyLimit);
  }
  // A Content-Length of 0 and a missing one both mean no body, so such a request needs no
  // Content-Type.
  const bool hasBody = chunked || (length && *length > 0);
  // Two Content-Type fields count as not JSON, even when both name it.
  const bool json = head.contentType.size() == 1 && IsJsonMediaType(head.contentType.front());
  if (hasBody && !json) {
    return UnsupportedMedia("the request body must be sent as Content-Type: application/json");
  }
  return std::nullopt;
}

}  // namespace vornik::cloud
