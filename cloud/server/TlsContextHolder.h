#pragma once

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/Expected.h"

namespace vornik::cloud {

// The server's TLS certificate and key, loaded from their PEM files and loaded again on
// request (SIGHUP), so that a renewed certificate needs no restart.
//
// Each connection takes the current context when it is accepted and keeps it, so a
// reload changes what new connections get and leaves every open one as it was. A pair
// that does not load (a missing or unreadable file, a key that does not match the
// certificate) leaves the previous pair in place.
class TlsContextHolder {
 public:
  TlsContextHolder(std::string certFile, std::string keyFile);

  // Loads the pair; fails with the reason when it could not be loaded (the current one stays).
  Expected<void> Load();
  // The context for a new connection; null before a first successful Load.
  std::shared_ptr<boost::asio::ssl::context> Current() const;

 private:
  const std::string certFile_;
  const std::string keyFile_;
  mutable std::mutex mutex_;
  std::shared_ptr<boost::asio::ssl::context> current_;
};

}  // namespace vornik::cloud
