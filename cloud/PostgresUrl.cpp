/*
 * Decides whether a PostgreSQL URL needs sslmode=verify-full and appends it if so. WithVerifiedTls
 * cuts the URL into authority and query without decoding it, takes the host list from one or the
 * other, and leaves the URL alone if sslmode is present or AllLocal accepts every host. The pieces
 * are views into the caller's string, so they are valid only during the call.
 */
#include "cloud/PostgresUrl.h"

#include <string_view>
#include <vector>

namespace vornik::cloud {
namespace {

// Gives at least one part, and keeps empty ones: "a,,b" becomes "a", "" and "b". An empty host
// list thus still yields one empty host, which counts as local.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) {
      return parts;
    }
    text.remove_prefix(at + 1);
  }
}

// One host of a URL's host list, with its port if any.
bool IsLocalHost(std::string_view host) {
  if (host.empty() || host.front() == '/' || host.rfind("%2F", 0) == 0 || host.rfind("%2f", 0) == 0) {
    return true;  // a Unix socket folder (or libpq's default socket)
  }
  // Bracketed IPv6 comes before the port is cut off below, since the address itself contains
  // colons. The prefix test lets a port follow, as in [::1]:5432.
  if (host.front() == '[') {
    return host.rfind("[::1]", 0) == 0;
  }
  const std::string_view name = host.substr(0, host.find(':'));
  return name == "localhost" || name.rfind("127.", 0) == 0;
}

// One remote host is enough to say no, because libpq may connect to any host of the list.
bool AllLocal(std::string_view hosts) {
  for (std::string_view host : Split(hosts, ',')) {
    if (!IsLocalHost(host)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string WithVerifiedTls(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) {
    return url;
  }
  const std::string_view rest = std::string_view(url).substr(scheme + 3);
  const auto queryAt = rest.find('?');
  const std::string_view query = queryAt == std::string_view::npos ? std::string_view() : rest.substr(queryAt + 1);
  const std::string_view beforeQuery = rest.substr(0, queryAt);
  const std::string_view authority = beforeQuery.substr(0, beforeQuery.find('/'));
  // The last @ ends the user part, so an @ inside a password is not taken for the start of the
  // host.
  const auto at = authority.rfind('@');
  std::string_view hosts = at == std::string_view::npos ? authority : authority.substr(at + 1);
  for (std::string_view parameter : Split(query, '&')) {
    if (parameter.rfind("sslmode=", 0) == 0) {
      return url;
    }
    if (parameter.rfind("host=", 0) == 0) {
      hosts = parameter.substr(5);  // overrides the host of the authority
    }
  }
  if (AllLocal(hosts)) {
    return url;
  }
  // The separator depends on what is there: "?" without a query, nothing after a bare trailing
  // "?", and "&" after existing parameters.
  return url + (queryAt == std::string_view::npos ? "?" : (query.empty() ? "" : "&")) + "sslmode=verify-full";
}

}  // namespace vornik::cloud
