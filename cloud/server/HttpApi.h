#pragma once

#include <string>

#include "cloud/CloudService.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vornik::cloud {

// The routes of vornik-server on a cpp-httplib server: JSON bodies in and out, the
// session token from "Authorization: Bearer", one log line per request (method, path,
// status, duration; never a body or a header), every error as {"code", "message"}.
class HttpApi {
 public:
  HttpApi(CloudService& service, std::string clientAddressHeader);

  void Install(httplib::Server& server);

 private:
  std::string ClientAddress(const httplib::Request& request) const;

  CloudService& service_;
  std::string clientAddressHeader_;
};

// Makes a request path safe to write on one log line: control characters become '?'
// and it is cut to a sane length.
std::string LoggablePath(const std::string& path);

}  // namespace vornik::cloud
