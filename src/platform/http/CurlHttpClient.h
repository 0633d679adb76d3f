#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/Expected.h"
#include "platform/http/HttpClient.h"

namespace vornik::http {

struct CurlLibrary;

// Limits and policies of one CurlHttpClient. Certificate and host-name checks are always
// on and are not a setting; a private CA for a self-hosted server goes into caFile.
struct CurlHttpClientOptions {
  std::chrono::milliseconds connectTimeout{5000};
  // The whole transfer, from queueing to the last byte of the body.
  std::chrono::milliseconds totalTimeout{15000};
  // A body larger than this aborts the transfer; it is reported as a transport error.
  std::size_t maxBodyBytes = 1024 * 1024;
  // 0: a redirect is delivered as it is (3xx status); n > 0: follow at most n.
  long maxRedirects = 0;
  // Extra PEM bundle of trusted CAs; empty uses the system's store.
  std::string caFile;
  std::string userAgent = "vornik/0.1";
  // Connections open at once to one host; further transfers wait for one of them and reuse
  // it. A new dashboard asks the car from every tile at once, and a small server's accept
  // queue (the demo car's holds 5) drops a connection beyond it, which the kernel tries
  // again only a second later.
  long maxHostConnections = 4;
};

// HttpClient on libcurl's multi interface. Everything happens on the thread that calls
// Send and Poll: Send only queues the transfer, Poll advances all transfers without
// waiting and completes the finished ones (fills the PendingRequest, then runs its
// completion callback). The multi handle keeps its connection cache for the client's
// whole life, so sequential requests to one host reuse the connection.
//
// Outcome of a transfer:
//   | what happened                          | status | transportError | body          |
//   |----------------------------------------|--------|----------------|---------------|
//   | a response arrived, status < 400       | status | false          | the body      |
//   | a response arrived, status >= 400      | status | false          | the body      |
//   | no connection / TLS failure / timeout  | 0      | true           | empty         |
//   | body over maxBodyBytes                 | 0      | true (and      | empty         |
//   |                                        |        | bodyOverLimit) |               |
//   | client destroyed before the end        | 0      | true           | empty (no callback) |
//
// A GET without a body sent while a GET of the same URL and headers is in flight starts
// no transfer of its own: it shares that one, and when it ends every request sharing it
// gets the same response (its own copy), in the order they were sent, after the first.
// Each stays a request of its own for Pending() and its PendingRequest.
class CurlHttpClient final : public HttpClient {
 public:
  using Options = CurlHttpClientOptions;

  CurlHttpClient();
  explicit CurlHttpClient(Options options);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  std::shared_ptr<PendingRequest> Send(Request request, Completion onDone = {}) override;
  void Poll() override;
  std::size_t Pending() const override;
  // The transfers on the wire or about to be reported: requests sharing one count once.
  std::size_t Transfers() const { return active_.size() + failedEarly_.size(); }

  const Options& Settings() const { return options_; }

 private:
  struct Transfer;
  struct MultiDeleter {
    void operator()(void* multi) const;
  };

  // Loads libcurl and makes the multi handle on the first transfer; fails with the reason
  // when libcurl cannot be loaded (the transfer then fails as a transport error).
  Expected<void> Ready();
  // The GET in flight that a request may share, or null.
  Transfer* SharedTransferFor(const Request& request) const;
  void Configure(Transfer& transfer);
  void Finish(Transfer& transfer, int curlCode);
  std::vector<std::unique_ptr<Transfer>> TakeFinished();
  static void Complete(Transfer& transfer);

  Options options_;
  const CurlLibrary* curl_ = nullptr;
  std::unique_ptr<void, MultiDeleter> multi_;
  std::vector<std::unique_ptr<Transfer>> active_;
  // Transfers that failed before curl took them; completed by the next Poll.
  std::vector<std::unique_ptr<Transfer>> failedEarly_;
};

}  // namespace vornik::http
