#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cloud/ServiceSettings.h"
#include "cloud/StoreFactory.h"

namespace vornik::cloud {

// Everything vornik-server is told on its command line.
struct ServerOptions {
  std::string database;  // "sqlite:PATH" or "postgresql://..."
  std::string listen = "127.0.0.1";
  int port = 7380;
  int threads = 32;
  std::string tlsCert;
  std::string tlsKey;
  bool allowPlainHttp = false;
  // Header that carries the client address when the server runs behind a trusted proxy
  // (e.g. X-Forwarded-For); empty to use the peer address.
  std::string clientAddressHeader;
  StoreTuning store;
  ServiceSettings service;
};

// Reads the command line. Answers the options, or the text to print and the exit code
// (help, a bad flag, an insecure listen address).
struct ParsedOptions {
  std::optional<ServerOptions> options;
  std::string message;
  int exitCode = 0;
};
ParsedOptions ParseServerOptions(int argc, const char* const* argv);

// True for addresses that only this machine can reach.
bool IsLoopbackAddress(const std::string& address);
// Why the listen settings are refused (plain HTTP off loopback), or nothing.
std::optional<std::string> CheckListenPolicy(const ServerOptions& options);

}  // namespace vornik::cloud
