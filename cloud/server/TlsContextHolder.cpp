/*
 * Builds a TLS server context from a certificate chain and its key, and publishes it for new
 * connections only once the whole pair has passed. Load and Current meet at one shared pointer,
 * guarded by the mutex.
 */
#include "cloud/server/TlsContextHolder.h"

#include <openssl/ssl.h>

namespace vornik::cloud {

namespace ssl = boost::asio::ssl;

TlsContextHolder::TlsContextHolder(std::string certFile, std::string keyFile)
    : certFile_(std::move(certFile)), keyFile_(std::move(keyFile)) {}

Expected<void> TlsContextHolder::Load() {
  auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
  context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
  boost::system::error_code ec;
  context->use_certificate_chain_file(certFile_, ec);
  if (ec) {
    return Fail("cannot load the TLS certificate " + certFile_ + ": " + ec.message());
  }
  context->use_private_key_file(keyFile_, ssl::context::pem, ec);
  if (ec) {
    return Fail("cannot load the TLS key " + keyFile_ + ": " + ec.message());
  }
  if (SSL_CTX_check_private_key(context->native_handle()) != 1) {
    return Fail("the TLS key " + keyFile_ + " does not belong to the certificate " + certFile_);
  }
  // The files are read and checked before the lock is taken, so Current never waits for them.
  std::lock_guard lock(mutex_);
  current_ = std::move(context);
  return {};
}

std::shared_ptr<ssl::context> TlsContextHolder::Current() const {
  std::lock_guard lock(mutex_);
  // The copy shares ownership, so a context that Load replaces lives on until its last holder lets
  // go.
  return current_;
}

}  // namespace vornik::cloud
