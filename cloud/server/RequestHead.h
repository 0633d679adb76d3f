#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "cloud/CloudTypes.h"

namespace vornik::cloud {

// The header fields of a request that decide how its body is framed and what it holds,
// each field with every value it was sent with (a field sent twice has two entries).
struct RequestHead {
  std::vector<std::string_view> contentLength;
  std::vector<std::string_view> transferEncoding;
  std::vector<std::string_view> contentEncoding;
  std::vector<std::string_view> contentType;
  unsigned version = 11;  // HTTP/1.1 as 11, HTTP/1.0 as 10
};

// Decides, from the header alone, whether the server reads the body at all. Checked in
// this order, each refusal closing the connection because the body is left unread:
//
//   | head                                                      | answer |
//   |-----------------------------------------------------------|--------|
//   | Content-Length together with Transfer-Encoding            | 400    |
//   | Transfer-Encoding in an HTTP/1.0 request                  | 400    |
//   | Content-Length twice, as a list, signed, not digits        | 400    |
//   | Transfer-Encoding other than exactly "chunked"            | 400    |
//   | Content-Encoding other than identity                      | 415    |
//   | Content-Length above `bodyLimit`                          | 413    |
//   | a body (length > 0 or chunked) not of type application/json | 415 |
//
// A chunked body's size is only known while it is read; the reader enforces the same
// limit there. Pure: no I/O, no state.
std::optional<ServiceError> CheckRequestHead(const RequestHead& head, std::size_t bodyLimit);

// True when a Content-Type value names application/json (parameters such as charset
// allowed, letter case ignored).
bool IsJsonMediaType(std::string_view value);

// The error answers the front end gives on its own, shared by every path that needs them.
ServiceError BodyTooLarge(std::size_t bodyLimit);
ServiceError UnreadableRequest(const std::string& message);

}  // namespace vornik::cloud
