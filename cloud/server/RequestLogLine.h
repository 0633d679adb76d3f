#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vornik::cloud {

// How the server writes its line per request: the readable line, or one JSON object
// per line for log collectors.
enum class LogFormat { Readable, Json };

// What the line of one answered request tells. Never a body, a header, an address or a
// token: the method and path are the request's own (made safe to print), the rest the
// server's.
struct RequestLogRecord {
  std::chrono::system_clock::time_point time;  // when the answer was made
  std::string_view method;
  std::string_view path;
  int status = 0;
  std::optional<double> milliseconds;  // from the last header byte; none when no request was read
  std::string_view requestId;          // the JSON line's only
};

// Appends the line to `out` (without a line break):
//
//   | format   | line                                                                      |
//   |----------|---------------------------------------------------------------------------|
//   | Readable | request POST /v1/objects/store 200 0.41ms   ("-" without a duration)      |
//   | Json     | {"time":"2027-01-03T06:19:53.123Z","method":"POST","route":"/v1/objects/  |
//   |          | store","status":200,"duration_ms":0.41,"request_id":"5f0c9a1e-0000002a"}  |
//
// Method and path are cut to 200 bytes; control characters become '?', and in JSON also
// every byte outside printable ASCII, so the line is always valid JSON and one line.
void AppendRequestLogLine(LogFormat format, const RequestLogRecord& record, std::string& out);

// Wraps a line of the server's own (not a request's) as {"time":"...","message":"..."}.
std::string JsonMessageLine(std::chrono::system_clock::time_point time, std::string_view message);

}  // namespace vornik::cloud
