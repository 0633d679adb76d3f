// Feeds arbitrary bytes to both ends of the backend's wire format: the server's readers
// of request bodies and the app's readers of the server's answers. They must refuse
// what they cannot read with a clear result and never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cloud/server/WireFormat.h"
#include "platform/backend/RemoteWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  using namespace vornik;
  (void)cloud::wire::ParseRegister(body);
  (void)cloud::wire::ParseSignIn(body);
  (void)cloud::wire::ParseStore(body);
  (void)cloud::wire::ParseRead(body);
  (void)cloud::wire::ParseLeaderboard(body);
  (void)cloud::wire::ParseStatistics(body);

  for (int status : {200, 403, 503}) {
    http::Response response;
    response.status = status;
    response.body = body;
    backend::BackendError error = backend::wire::ErrorOf(response);
    (void)error.ToString();
    if (auto answer = backend::wire::BodyOf(response)) {
      (void)backend::wire::ReadEntity(*answer);
      (void)backend::wire::ReadStoreResult(*answer);
      (void)backend::wire::ReadObjects(*answer);
      (void)backend::wire::ReadLeaderboard(*answer);
    }
  }
  return 0;
}
