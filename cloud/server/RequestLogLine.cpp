/*
 * Formats log lines by appending to a string: one for an answered request, as text or as a JSON
 * object, and one that wraps a message of the server. The JSON is put together by hand, so text
 * that comes from outside has to pass an escaping step before it is added, while numbers and times
 * are printed in fixed formats that need none.
 */
#include "cloud/server/RequestLogLine.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "cloud/server/HttpApi.h"

namespace vornik::cloud {
namespace {

constexpr std::size_t MaxField = 200;

// A JSON string of printable ASCII: quotes and backslashes escaped, anything else '?'.
void AppendJsonString(std::string& out, std::string_view text, std::size_t max) {
  out += '"';
  // The cut counts bytes of the input, before escaping, so 200 quotes are written as 400
  // characters. A character cut in half does no harm, as each of its bytes becomes a '?' anyway.
  for (const char c : text.substr(0, max)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += byte < 0x20 || byte >= 0x7F ? '?' : c;
    }
  }
  if (text.size() > max) {
    out += "...";
  }
  out += '"';
}

void AppendTime(std::string& out, std::chrono::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
  std::tm utc{};
  // gmtime_r fills the local struct, where gmtime would use one that threads share.
  gmtime_r(&seconds, &utc);
  char text[40];
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                    utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  // snprintf returns the length it wanted, which may exceed the buffer, or a negative number on
  // failure; the clamp keeps the append within the 39 characters that text can hold.
  out.append(text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

void AppendMilliseconds(std::string& out, double milliseconds) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.2f", milliseconds);
  out.append(text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

}  // namespace

void AppendRequestLogLine(LogFormat format, const RequestLogRecord& record, std::string& out) {
  if (format == LogFormat::Readable) {
    out += "request ";
    AppendLoggablePath(out, record.method);
    out += ' ';
    AppendLoggablePath(out, record.path);
    out += ' ';
    out += std::to_string(record.status);
    out += ' ';
    if (record.milliseconds) {
      AppendMilliseconds(out, *record.milliseconds);
      out += "ms";
    } else {
      out += '-';
    }
    return;
  }
  out += "{\"time\":\"";
  AppendTime(out, record.time);
  out += "\",\"method\":";
  AppendJsonString(out, record.method, MaxField);
  out += ",\"route\":";
  AppendJsonString(out, record.path, MaxField);
  out += ",\"status\":";
  out += std::to_string(record.status);
  out += ",\"duration_ms\":";
  // A missing duration is written as null, which keeps it apart from a measured 0.00.
  if (record.milliseconds) {
    AppendMilliseconds(out, *record.milliseconds);
  } else {
    out += "null";
  }
  out += ",\"request_id\":";
  AppendJsonString(out, record.requestId, MaxField);
  out += '}';
}

std::string JsonMessageLine(std::chrono::system_clock::time_point time, std::string_view message) {
  std::string line = "{\"time\":\"";
  AppendTime(line, time);
  line += "\",\"message\":";
  // The server's own lines may name files and the database's reasons in any language:
  // valid UTF-8 stays, anything else becomes U+FFFD.
  line += nlohmann::json(std::string(message)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '}';
  return line;
}

}  // namespace vornik::cloud
