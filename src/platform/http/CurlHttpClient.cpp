/*
 * Runs HTTP requests on a curl multi handle without a thread of its own: Send sets a transfer up,
 * and each Poll moves the transfers on and delivers those that ended. Identical GETs without a
 * body share one transfer while it is in flight. A request that fails before curl takes it waits
 * in failedEarly_, so its callback comes from Poll like the others and not from inside Send.
 * Nothing here locks, so the client must be used from one thread.
 */
#include "platform/http/CurlHttpClient.h"

#include <algorithm>
#include <utility>

#include "platform/http/CurlLibrary.h"

namespace vornik::http {
namespace {

CURLM* AsMulti(void* multi) { return static_cast<CURLM*>(multi); }

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

// Curl keeps raw pointers to this object's request body, error buffer and header list, and to the
// object itself. It must therefore stay at one address while the easy handle lives, which is why
// it cannot be copied and is held by unique_ptr.
struct CurlHttpClient::Transfer {
  // A later request of the same GET that takes this transfer's response.
  struct Sharer {
    std::shared_ptr<PendingRequest> pending;
    Completion onDone;
  };

  const CurlLibrary* curl = nullptr;  // set with `easy`
  Request request;
  Completion onDone;
  std::shared_ptr<PendingRequest> pending = std::make_shared<PendingRequest>();
  std::vector<Sharer> sharers;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  std::size_t maxBodyBytes = 0;
  bool overLimit = false;
  char errorText[CURL_ERROR_SIZE] = {};
  Response response;

  Transfer(Request r, Completion done) : request(std::move(r)), onDone(std::move(done)) {}
  // The easy handle goes first because it still refers to the header list. It must already be out
  // of the multi handle by then.
  ~Transfer() {
    if (easy != nullptr) curl->easyCleanup(easy);
    if (headers != nullptr) curl->slistFreeAll(headers);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void Fail(std::string error) {
    // Starts from an empty response, so no status or partial body remains beside the error.
    response = Response{};
    response.transportError = true;
    response.error = std::move(error);
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // The body never grows past the limit, so the subtraction cannot wrap, whereas a sum could.
    // With a limit of 100 and 90 bytes held, 10 more are taken and 11 are refused.
    if (bytes > self.maxBodyBytes - self.body.size()) {
      // Curl reports the abort as a plain write error; this flag lets Finish name the real cause.
      self.overLimit = true;
      return 0;  // anything but `bytes` makes curl abort with a write error
    }
    self.body.append(data, bytes);
    return bytes;
  }
};

// A multi handle exists only once the library is loaded.
void CurlHttpClient::MultiDeleter::operator()(void* multi) const {
  if (const auto curl = CurlLibrary::Get()) (*curl)->multiCleanup(AsMulti(multi));
}

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

CurlHttpClient::CurlHttpClient(Options options) : options_(std::move(options)) {}

// libcurl and the multi handle come with the first transfer.
Expected<void> CurlHttpClient::Ready() {
  // A null multi_ means not ready, so after a failure the next Send tries again.
  if (multi_) return {};
  curl_ = TRY(CurlLibrary::Get());
  multi_.reset(curl_->multiInit());
  if (!multi_) return Fail("cannot create the HTTP client's transfer set");
  // Up to 16 connections stay cached for reuse. Transfers beyond the limit per host wait inside
  // curl. These calls are variadic, so the constant has to be a long.
  curl_->multiSetopt(AsMulti(multi_.get()), CURLMOPT_MAXCONNECTS, 16L);
  curl_->multiSetopt(AsMulti(multi_.get()), CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxHostConnections);
  return {};
}

CurlHttpClient::~CurlHttpClient() {
  // Requests still in flight end as transport errors without their callbacks, so a
  // routine that waits on IsDone() is released rather than left hanging.
  for (auto& transfer : active_) {
    // An easy handle must leave the multi handle before it is cleaned up.
    curl_->multiRemoveHandle(AsMulti(multi_.get()), transfer->easy);
    transfer->Fail("HTTP client closed before the transfer ended");
    for (auto& sharer : transfer->sharers) {
      // Sharers get copies first, because the response is moved away to the first requester below.
      sharer.pending->response_ = transfer->response;
      sharer.pending->done_ = true;
    }
    transfer->pending->response_ = std::move(transfer->response);
    transfer->pending->done_ = true;
  }
  for (auto& transfer : failedEarly_) {
    transfer->pending->response_ = std::move(transfer->response);
    transfer->pending->done_ = true;
  }
  // Frees the easy handles here, while curl_ and multi_ are still in place.
  active_.clear();
  failedEarly_.clear();
}

// Looks for a transfer in flight with the same URL and headers. Joining late loses nothing, since
// a response is handed over whole at the end. Other methods may have effects on the server, so
// each gets its own transfer.
CurlHttpClient::Transfer* CurlHttpClient::SharedTransferFor(const Request& request) const {
  if (request.method != "GET" || !request.body.empty()) return nullptr;
  for (const auto& transfer : active_) {
    const Request& other = transfer->request;
    if (other.method == "GET" && other.body.empty() && other.url == request.url && other.headers == request.headers) {
      return transfer.get();
    }
  }
  return nullptr;
}

std::shared_ptr<PendingRequest> CurlHttpClient::Send(Request request, Completion onDone) {
  // The joined caller gets a PendingRequest and callback of its own, but no second transfer is
  // made.
  if (Transfer* shared = SharedTransferFor(request)) {
    shared->sharers.push_back({std::make_shared<PendingRequest>(), std::move(onDone)});
    return shared->sharers.back().pending;
  }
  auto transfer = std::make_unique<Transfer>(std::move(request), std::move(onDone));
  // Copied now because `transfer` is moved into a list before the return.
  auto pending = transfer->pending;
  transfer->maxBodyBytes = options_.maxBodyBytes;
  if (const auto ready = Ready(); !ready) {
    // The caller still gets a pending request that is not done; the next Poll completes it with
    // this error.
    transfer->Fail(ready.Error().message);
    failedEarly_.push_back(std::move(transfer));
    return pending;
  }
  transfer->curl = curl_;
  transfer->easy = curl_->easyInit();
  if (transfer->easy == nullptr) {
    transfer->Fail("cannot create an HTTP transfer");
    failedEarly_.push_back(std::move(transfer));
    return pending;
  }
  for (const auto& [name, value] : transfer->request.headers) {
    // Configure joins each pair into one "name: value" line. A line break would end that line and
    // begin another header, and a colon in the name would shift where the value starts.
    if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
      transfer->Fail("invalid request header \"" + name + "\"");
      failedEarly_.push_back(std::move(transfer));
      return pending;
    }
  }
  Configure(*transfer);
  if (curl_->multiAddHandle(AsMulti(multi_.get()), transfer->easy) != CURLM_OK) {
    transfer->Fail("cannot start the HTTP transfer");
    failedEarly_.push_back(std::move(transfer));
    return pending;
  }
  // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to curl stay
  // valid.
  active_.push_back(std::move(transfer));
  return pending;
}

// Curl copies string options such as the URL, but not the POST data or the header list, so those
// are kept in the Transfer.
void CurlHttpClient::Configure(Transfer& transfer) {
  CURL* easy = transfer.easy;
  const Request& request = transfer.request;
  curl_->easySetopt(easy, CURLOPT_URL, request.url.c_str());
  curl_->easySetopt(easy, CURLOPT_PRIVATE, &transfer);
  curl_->easySetopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
  curl_->easySetopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_->easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
  // Keeps curl from using signals for its timeouts, which matters in a program with several
  // threads.
  curl_->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without this limit a redirect could lead to one of curl's other protocols.
  curl_->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Following is switched off for 0 and below; curl would read -1 in CURLOPT_MAXREDIRS as no
  // limit.
  curl_->easySetopt(easy, CURLOPT_FOLLOWLOCATION, options_.maxRedirects > 0 ? 1L : 0L);
  curl_->easySetopt(easy, CURLOPT_MAXREDIRS, options_.maxRedirects);
  curl_->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name, beyond being signed by a known
  // authority.
  curl_->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // With no file given, curl's default certificates apply.
  if (!options_.caFile.empty()) curl_->easySetopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
  curl_->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
  // Covers the whole transfer, connecting included.
  curl_->easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
  // A declared Content-Length over the limit fails at once; OnBody catches the rest.
  curl_->easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
  curl_->easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // the limit applies to the decoded body
  curl_->easySetopt(easy, CURLOPT_USERAGENT, options_.userAgent.c_str());

  if (request.method == "GET") {
    curl_->easySetopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    // Tells curl to expect no body; merely renaming a GET to HEAD would leave it waiting for one.
    curl_->easySetopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    // CUSTOMREQUEST replaces just the method word. A DELETE without a body is otherwise sent like
    // a GET, and a PUT with one like a POST.
    if (request.method != "POST") curl_->easySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    // A POST sets its data even when empty, so that it is sent as a POST with length 0.
    if (request.method == "POST" || !request.body.empty()) {
      // The explicit size lets the body contain zero bytes, where curl would otherwise measure it
      // with strlen.
      curl_->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_->easySetopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }
  }
  for (const auto& [name, value] : request.headers) {
    // Curl copies the text into the list, so the temporary string may go.
    transfer.headers = curl_->slistAppend(transfer.headers, (name + ": " + value).c_str());
  }
  if (transfer.headers != nullptr) curl_->easySetopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
}

void CurlHttpClient::Finish(Transfer& transfer, int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  long status = 0;
  curl_->easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  // Any HTTP status counts as an answer, so a 404 arrives with its body and is no transport error.
  if (code == CURLE_OK && status > 0) {
    transfer.response = Response{};
    transfer.response.status = static_cast<int>(status);
    transfer.response.body = std::move(transfer.body);
    return;
  }
  if (code == CURLE_OK) {
    transfer.Fail("no HTTP status in the answer");
  } else if (transfer.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
    transfer.Fail("response body larger than " + std::to_string(options_.maxBodyBytes) + " bytes");
    transfer.response.bodyOverLimit = true;
  } else {
    std::string error = curl_->easyStrerror(code);
    // The buffer holds detail about this transfer and may be empty.
    if (transfer.errorText[0] != '\0') error += std::string(": ") + transfer.errorText;
    transfer.Fail(std::move(error));
  }
}

std::vector<std::unique_ptr<CurlHttpClient::Transfer>> CurlHttpClient::TakeFinished() {
  std::vector<std::unique_ptr<Transfer>> finished;
  int queued = 0;
  while (CURLMsg* message = curl_->multiInfoRead(AsMulti(multi_.get()), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // Read before the handle is removed, since removing it invalidates the message.
    const int code = message->data.result;
    auto it = std::find_if(active_.begin(), active_.end(), [easy](const auto& t) { return t->easy == easy; });
    curl_->multiRemoveHandle(AsMulti(multi_.get()), easy);
    if (it == active_.end()) continue;
    Finish(**it, code);
    // Ownership moves out first; the erase then removes an empty slot.
    finished.push_back(std::move(*it));
    active_.erase(it);
  }
  return finished;
}

// Gives every requester its response before the first callback runs. The original requester is
// called first, then the sharers in the order they joined, each marked done just before its own
// callback.
void CurlHttpClient::Complete(Transfer& transfer) {
  for (auto& sharer : transfer.sharers) sharer.pending->response_ = transfer.response;
  transfer.pending->response_ = std::move(transfer.response);
  transfer.pending->done_ = true;
  if (transfer.onDone) transfer.onDone(transfer.pending->response_);
  for (auto& sharer : transfer.sharers) {
    sharer.pending->done_ = true;
    if (sharer.onDone) sharer.onDone(sharer.pending->response_);
  }
}

void CurlHttpClient::Poll() {
  std::vector<std::unique_ptr<Transfer>> finished = std::move(failedEarly_);
  // A moved-from vector has no promised content, so the clear makes it empty for certain.
  failedEarly_.clear();
  if (multi_ && !active_.empty()) {
    int running = 0;
    // Does what is possible without blocking and returns, so transfers advance only as often as
    // Poll is called.
    curl_->multiPerform(AsMulti(multi_.get()), &running);
    for (auto& transfer : TakeFinished()) finished.push_back(std::move(transfer));
  }
  // Callbacks run last, after the client's lists are consistent, so a callback may
  // send a new request (it is picked up by the next Poll).
  for (auto& transfer : finished) Complete(*transfer);
}

// Counts waiting requests and not transfers: a GET joined by two others adds 2 to what Transfers()
// gives.
std::size_t CurlHttpClient::Pending() const {
  std::size_t sharing = 0;
  for (const auto& transfer : active_) sharing += transfer->sharers.size();
  return Transfers() + sharing;
}

}  // namespace vornik::http
