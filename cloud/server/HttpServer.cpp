#include "cloud/server/HttpServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <thread>
#include <type_traits>
#include <vector>

#include "cloud/server/ClientBudget.h"
#include "cloud/server/HeapTrimmer.h"
#include "cloud/server/RequestHead.h"
#include "cloud/server/TlsContextHolder.h"

namespace vornik::cloud {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
// Each I/O thread runs an io_context of its own and every connection lives on one of
// them, so a connection's handlers never run at once and need no strand, and the I/O
// threads share no queue. The streams name that executor type directly, without the
// type-erased executor of beast::tcp_stream.
using Executor = asio::io_context::executor_type;
using PlainStream = beast::basic_stream<tcp, Executor>;
using Socket = asio::basic_stream_socket<tcp, Executor>;
using Steady = std::chrono::steady_clock;
using beast::error_code;

// Connections past the cap that are still being told so; beyond, they are closed at once.
constexpr std::size_t MaxRejecting = 256;
// How long a closing connection may take to send what it still had in flight, so that
// the client reads the error answer instead of a reset.
constexpr auto LingerTime = std::chrono::seconds(2);
constexpr std::size_t LingerBytes = 4u * 1024 * 1024;
constexpr std::size_t ReadChunk = 16 * 1024;
// An answer is written in pieces of this size, each with its own deadline, so that a
// client that stops reading is closed and its answer's memory given back.
constexpr std::size_t WritePieceBytes = 64 * 1024;
// A request being worked on holds this much of its client's share of the answer budget
// until its answer is made: one client's requests in the pools are bounded (128 with the
// default share), and one that holds its share in answers it does not read gets 503
// before any work is done for it.
constexpr std::size_t InFlightCharge = 256 * 1024;
// An answer whose capacity exceeds its size by more than this gives the rest back.
constexpr std::size_t AnswerSlack = 1024 * 1024;

const std::string Continue = "HTTP/1.1 100 Continue\r\n\r\n";

// What every connection shares with the server; kept alive by the connections, so that
// a connection ending after the server stopped still finds it.
struct Shared {
  Shared(HttpServerOptions from, RequestHandler handle)
      : options(std::move(from)),
        handler(std::move(handle)),
        connections(options.maxConnections, ConnectionShare(options)),
        bodies(options.bodyBudget, ShareOf(options.bodyBudget, options.bodyBudgetPerClient, 0)),
        answers(options.answerBudget,
                ShareOf(options.answerBudget, options.answerBudgetPerClient, limits::ExportAnswerMaxBytes)) {}

  // A share of 0 is an eighth of the total, and never less than `least`.
  static std::size_t ShareOf(std::size_t total, std::size_t share, std::size_t least) {
    return share != 0 ? share : std::max(total / 8, least);
  }
  static std::size_t ConnectionShare(const HttpServerOptions& options) {
    if (!options.clientAddressHeader.empty()) {
      return options.maxConnections;
    }
    return options.maxConnectionsPerClient != 0 ? options.maxConnectionsPerClient
                                                : std::max<std::size_t>(1, options.maxConnections / 10);
  }

  HttpServerOptions options;
  RequestHandler handler;
  std::optional<TlsContextHolder> tls;
  std::atomic<std::size_t> open{0};
  std::atomic<std::size_t> rejecting{0};
  // Plain connections holding a read buffer (those reading a request): the buffers of a
  // burst of requests are given back once it is answered, those of the connections once
  // they closed.
  std::atomic<std::size_t> buffersHeld{0};
  HeapTrimmer bufferTrimmer;
  HeapTrimmer connectionTrimmer;
  std::atomic<std::size_t> inFlight{0};
  std::atomic<bool> draining{false};
  std::atomic<std::uint64_t> refused{0};
  std::atomic<std::uint64_t> bodyRefusals{0};
  std::atomic<std::uint64_t> answerRefusals{0};
  std::atomic<std::uint64_t> requests{0};
  // Request ids are this process's random prefix and a count, so that the ids of
  // several instances and restarts in one log collector differ.
  const std::string requestIdPrefix = [] {
    char text[16];
    std::snprintf(text, sizeof text, "%08x-", static_cast<unsigned>(std::random_device{}()));
    return std::string(text);
  }();

  std::string NextRequestId() {
    char count[24];
    std::snprintf(count, sizeof count, "%08llx", static_cast<unsigned long long>(++requests));
    return requestIdPrefix + count;
  }

  ClientBudget connections;
  ClientBudget bodies;
  ClientBudget answers;
};

ServiceError AnswersBusy() {
  return {503, "busy", "the server holds too many answers that have not been read; try again shortly", 1};
}

bool IsHttpError(const error_code& ec) {
  return &ec.category() == &http::make_error_code(http::error::end_of_stream).category();
}

// A string body that reserves nothing when the header announces a length. Beast's own
// string body reserves the announced length while the header is still being read, that
// is before anyone has checked it; this one grows only with the bytes that arrive.
struct ArrivingStringBody {
  using value_type = std::string;

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>&, error_code& ec) { ec = {}; }

    template <class Buffers>
    std::size_t put(const Buffers& buffers, error_code& ec) {
      std::size_t taken = 0;
      for (const auto buffer : beast::buffers_range_ref(buffers)) {
        body_.append(static_cast<const char*>(buffer.data()), buffer.size());
        taken += buffer.size();
      }
      ec = {};
      return taken;
    }

    void finish(error_code& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};

using RequestParser = http::request_parser<ArrivingStringBody>;

RequestHead HeadOf(const RequestParser::value_type& request) {
  RequestHead head;
  for (const auto& field : request) {
    switch (field.name()) {
      case http::field::content_length:
        head.contentLength.push_back(field.value());
        break;
      case http::field::transfer_encoding:
        head.transferEncoding.push_back(field.value());
        break;
      case http::field::content_encoding:
        head.contentEncoding.push_back(field.value());
        break;
      case http::field::content_type:
        head.contentType.push_back(field.value());
        break;
      default:
        break;
    }
  }
  return head;
}

// Allocates exactly what is asked. Asio gives an operation the block its thread cached
// from the last one when that block is large enough; the wait of an idle connection would
// so keep a block of the write before it, three times its size, for as long as it waits.
template <class T>
struct ExactAllocator {
  using value_type = T;
  ExactAllocator() = default;
  template <class U>
  ExactAllocator(const ExactAllocator<U>&) {}  // NOLINT: rebinding converts implicitly
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* pointer, std::size_t) { ::operator delete(pointer); }
  friend bool operator==(const ExactAllocator&, const ExactAllocator&) { return true; }
};

// `handler` with ExactAllocator as its associated allocator.
template <class Handler>
struct ExactlyAllocated {
  Handler handler;
  using allocator_type = ExactAllocator<void>;
  allocator_type get_allocator() const { return {}; }
  template <class... Args>
  void operator()(Args&&... args) {
    handler(std::forward<Args>(args)...);
  }
};

// A kept-alive plain connection waiting for its next request, as its I/O thread's
// IdleList holds it.
class IdleWaiter {
 public:
  virtual ~IdleWaiter() = default;
  // Its idle time is over: it closes.
  virtual void IdleTimeout() = 0;

 private:
  friend class IdleList;
  IdleWaiter* prev_ = nullptr;
  IdleWaiter* next_ = nullptr;
  Steady::time_point deadline_;
  bool listed_ = false;
};

// The plain connections of one I/O thread that wait for a request, in the order they
// began to wait, under one timer. Every connection waits the same idle time, so the
// first in the list is always the next to expire: a wait costs a link, not a timer of
// its own with its pending operation and its place in the timer queue, which thousands
// of idle connections would hold. Used on its I/O thread only.
class IdleList {
 public:
  IdleList(const Executor& executor, std::chrono::milliseconds timeout) : timer_(executor), timeout_(timeout) {}
  // The connections still listed are let go (unlisted, not closed): they end with their
  // I/O context.
  ~IdleList() {
    while (first_ != nullptr) {
      Leave(*first_);
    }
  }
  IdleList(const IdleList&) = delete;
  IdleList& operator=(const IdleList&) = delete;

  void Wait(IdleWaiter& waiter) {
    waiter.deadline_ = Steady::now() + timeout_;
    waiter.prev_ = last_;
    waiter.next_ = nullptr;
    (last_ != nullptr ? last_->next_ : first_) = &waiter;
    last_ = &waiter;
    waiter.listed_ = true;
    if (!armed_) {
      Arm(waiter.deadline_);
    }
  }
  void Leave(IdleWaiter& waiter) {
    if (!waiter.listed_) {
      return;
    }
    (waiter.prev_ != nullptr ? waiter.prev_->next_ : first_) = waiter.next_;
    (waiter.next_ != nullptr ? waiter.next_->prev_ : last_) = waiter.prev_;
    waiter.prev_ = waiter.next_ = nullptr;
    waiter.listed_ = false;
  }

 private:
  // The timer is left armed when its connection leaves; it then fires early and is armed
  // again for the one first now.
  void Arm(Steady::time_point at) {
    armed_ = true;
    timer_.expires_at(at);
    timer_.async_wait([this](error_code ec) {
      armed_ = false;
      if (ec != asio::error::operation_aborted) {
        Expire();
      }
    });
  }
  void Expire() {
    const auto now = Steady::now();
    while (first_ != nullptr && first_->deadline_ <= now) {
      IdleWaiter& expired = *first_;
      Leave(expired);
      expired.IdleTimeout();
    }
    if (first_ != nullptr) {
      Arm(first_->deadline_);
    }
  }

  asio::basic_waitable_timer<Steady, asio::wait_traits<Steady>, Executor> timer_;
  const std::chrono::milliseconds timeout_;
  IdleWaiter* first_ = nullptr;
  IdleWaiter* last_ = nullptr;
  bool armed_ = false;
};

// One client connection, plain (PlainStream) or TLS (ssl_stream over it). All its
// handlers run on the one thread of its io_context.
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>>, public IdleWaiter {
  static constexpr bool Tls = !std::is_same_v<Stream, PlainStream>;

 public:
  // An admitted connection (not `reject`) holds one of its peer's connections.
  // `tlsContext` is what a TLS stream was made with; the connection keeps it while it
  // lives, whatever a reload makes current meanwhile. A plain one waits for its next
  // request on `idle`, its I/O thread's list.
  Connection(std::shared_ptr<Shared> shared, std::shared_ptr<asio::ssl::context> tlsContext, Stream stream,
             std::string peer, bool reject, IdleList* idle)
      : shared_(std::move(shared)),
        tlsContext_(std::move(tlsContext)),
        stream_(std::move(stream)),
        peer_(std::move(peer)),
        reject_(reject),
        buffer_(shared_->options.headerLimit + ReadChunk),
        idle_(idle) {
    if (reject_) {
      ++shared_->rejecting;
    } else {
      shared_->connectionTrimmer.Grew(++shared_->open);
    }
  }
  ~Connection() override {
    if (idle_ != nullptr) {
      idle_->Leave(*this);
    }
    if (reject_) {
      --shared_->rejecting;
    } else {
      shared_->connections.Release(peer_, 1);
    }
    ReleaseBody();
    ReleaseAnswer();
    InFlight(false);
    buffer_ = {};  // freed before the heap may be trimmed
    parser_.reset();
    body_ = {};
    DropBuffer();
    if (!reject_) {
      shared_->connectionTrimmer.Shrank(--shared_->open);
    }
  }

  void Start() {
    if constexpr (Tls) {
      Lowest().expires_after(Options().headerTimeout);
      stream_.async_handshake(asio::ssl::stream_base::server, Bind(&Connection::OnHandshake));
    } else {
      Begin();
    }
  }

 private:
  const HttpServerOptions& Options() const { return shared_->options; }
  PlainStream& Lowest() { return beast::get_lowest_layer(stream_); }

  template <class Member>
  auto Bind(Member member) {
    return beast::bind_front_handler(member, this->shared_from_this());
  }

  void OnHandshake(error_code ec) {
    if (ec) {
      return Close(false);
    }
    Begin();
  }

  void Begin() {
    if (reject_) {
      return Refuse({503, "busy", "the server has too many open connections; try again shortly", 1});
    }
    ReadRequest();
  }

  // A request is in flight from its first byte until its answer is written; a graceful
  // stop waits for these.
  void InFlight(bool busy) {
    if (busy != inFlight_) {
      inFlight_ = busy;
      busy ? ++shared_->inFlight : --shared_->inFlight;
    }
  }

  void ReadRequest() {
    if (buffer_.size() > 0) {
      firstByte_ = Steady::now();  // a pipelined request is already here
      InFlight(true);
      return ReadHeader();
    }
    if constexpr (Tls) {
      // The TLS stream may hold decrypted bytes the socket no longer shows: it reads.
      Lowest().expires_after(Options().idleTimeout);
      stream_.async_read_some(buffer_.prepare(ReadChunk), Bind(&Connection::OnFirstBytes));
    } else {
      // A kept-alive connection waits for its next request without a read buffer: the
      // socket is watched for bytes, and only then is the buffer made and read into.
      // Thousands of idle connections so hold no 16 KiB each.
      buffer_.shrink_to_fit();
      DropBuffer();
      for (std::string* text : {&head_, &logLine_, &authorization_, &client_, &answerClient_, &method_, &path_}) {
        std::string().swap(*text);  // its memory too: assigning an empty text keeps the capacity
      }
      idle_->Wait(*this);
      Lowest().socket().async_wait(
          Socket::wait_read, ExactlyAllocated<decltype(Bind(&Connection::OnReadable))>{Bind(&Connection::OnReadable)});
    }
  }

  void IdleTimeout() override {
    Close(false);  // ends the wait for bytes as well
  }

  void OnReadable(error_code ec) {
    idle_->Leave(*this);
    if (ec || !Lowest().socket().is_open()) {
      return Close(false);
    }
    if (!holdsBuffer_) {
      holdsBuffer_ = true;
      shared_->bufferTrimmer.Grew(++shared_->buffersHeld);
    }
    Lowest().expires_after(Options().idleTimeout);  // the bytes are there: the read ends at once
    stream_.async_read_some(buffer_.prepare(ReadChunk), Bind(&Connection::OnFirstBytes));
  }

  void DropBuffer() {
    if (holdsBuffer_) {
      holdsBuffer_ = false;
      shared_->bufferTrimmer.Shrank(--shared_->buffersHeld);
    }
  }

  void OnFirstBytes(error_code ec, std::size_t bytes) {
    if (ec) {
      return Close(false);
    }
    buffer_.commit(bytes);
    firstByte_ = Steady::now();
    InFlight(true);
    ReadHeader();
  }

  void ReadHeader() {
    parser_ = std::make_unique<RequestParser>();
    parser_->header_limit(static_cast<std::uint32_t>(Options().headerLimit));
    // The head is checked first (OnHeader); only then does the body limit apply.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    method_ = "-";
    path_ = "-";
    Lowest().expires_at(firstByte_ + Options().headerTimeout);
    http::async_read_header(stream_, buffer_, *parser_, Bind(&Connection::OnHeader));
  }

  void OnHeader(error_code ec, std::size_t) {
    if (ec) {
      if (IsHttpError(ec) && ec != http::error::end_of_stream) {
        return Refuse(UnreadableRequest(ec == http::error::header_limit ? "the request header is too large"
                                                                        : "the request could not be read"));
      }
      return Close(false);
    }
    headRead_ = Steady::now();
    const auto& request = parser_->get();
    method_.assign(request.method_string());
    const std::string_view target = request.target();
    path_.assign(target.substr(0, target.find('?')));
    keepAlive_ = request.keep_alive();
    version_ = request.version();
    RequestHead head = HeadOf(request);
    head.version = version_;
    if (auto refusal = CheckRequestHead(head, Options().bodyLimit)) {
      return Refuse(*refusal);
    }
    client_ = ClientOf(request);
    authorization_.assign(request[http::field::authorization]);
    if (!ChargeArrived()) {
      ++shared_->bodyRefusals;
      return Refuse(ServerBusy());
    }
    parser_->body_limit(Options().bodyLimit);
    // A body that has arrived with its header costs nothing more to read; one still to
    // come is read only for a route that takes it, from a caller it admits, and
    // otherwise the answer comes first and the body is never read.
    const auto length = parser_->content_length();
    if (parser_->is_done() || (length && buffer_.size() >= *length)) {
      return ReadBody();
    }
    const RouteWork work = HttpApi::WorkOf(method_, path_);
    if (work == RouteWork::None) {
      return Refuse({404, "not_found", "no such route", 0});
    }
    if (HttpApi::NeedsToken(method_, path_) && Options().checkToken &&
        (verifiedToken_.empty() || authorization_ != verifiedToken_)) {
      auto self = this->shared_from_this();
      return Options().checkToken(authorization_, [self](std::optional<ServiceError> refusal) {
        asio::post(self->stream_.get_executor(),
                   [self, refusal = std::move(refusal)] { self->OnTokenChecked(refusal); });
      });
    }
    ReadRestOfBody();
  }

  void OnTokenChecked(const std::optional<ServiceError>& refusal) {
    if (refusal) {
      return Refuse(*refusal);
    }
    verifiedToken_ = authorization_;
    ReadRestOfBody();
  }

  void ReadRestOfBody() {
    // The length is reserved only now that the request may send it; the reserved pages
    // take memory only as the bytes arrive, and the body never moves while it grows.
    if (const auto length = parser_->content_length()) {
      parser_->get().body().reserve(static_cast<std::size_t>(*length));
    }
    if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
      Lowest().expires_after(Options().writeTimeout);
      return asio::async_write(stream_, asio::buffer(Continue), Bind(&Connection::OnContinueSent));
    }
    ReadBody();
  }

  // The client address of a request: the last entry of the proxy's header when the
  // server is told to trust one, else the peer.
  std::string ClientOf(const RequestParser::value_type& request) const {
    const std::string& header = Options().clientAddressHeader;
    if (!header.empty()) {
      if (auto found = request.find(header); found != request.end()) {
        const std::string forwarded(found->value());
        return ClientAddressOf(&forwarded, peer_);
      }
    }
    return ClientAddressOf(nullptr, peer_);
  }

  void OnContinueSent(error_code ec, std::size_t) {
    if (ec) {
      return Close(false);
    }
    ReadBody();
  }

  void ReadBody() {
    if (parser_->is_done()) {
      return Dispatch();
    }
    Lowest().expires_at(firstByte_ + Options().requestTimeout);
    http::async_read_some(stream_, buffer_, *parser_, Bind(&Connection::OnBody));
  }

  void OnBody(error_code ec, std::size_t) {
    if (ec == http::error::body_limit) {
      return Refuse(BodyTooLarge(Options().bodyLimit));
    }
    if (ec) {
      if (IsHttpError(ec) && ec != http::error::end_of_stream) {
        return Refuse(UnreadableRequest("the request body could not be read"));
      }
      return Close(false);
    }
    if (!ChargeArrived()) {
      ++shared_->bodyRefusals;
      return Refuse(ServerBusy());
    }
    ReadBody();
  }

  // The body is charged by what has arrived of it, never by what its header announces.
  bool ChargeArrived() {
    const std::size_t size = parser_->get().body().size();
    if (size <= charged_) {
      return true;
    }
    if (!shared_->bodies.Charge(client_, size - charged_)) {
      return false;
    }
    charged_ = size;
    return true;
  }

  void ReleaseBody() {
    shared_->bodies.Release(client_, charged_);
    charged_ = 0;
  }

  void ReleaseAnswer() {
    shared_->answers.Release(answerClient_, answerCharged_);
    answerCharged_ = 0;
  }

  void Dispatch() {
    Lowest().expires_never();
    if (!shared_->answers.Charge(client_, InFlightCharge)) {
      parser_.reset();
      ++shared_->answerRefusals;
      return Answer(ErrorResponse(AnswersBusy()), false);
    }
    auto request = std::make_shared<IncomingRequest>();
    auto& message = parser_->get();
    request->method = method_;
    request->path = path_;
    request->body = std::move(message.body());
    request->authorization = authorization_;
    request->clientAddress = client_;
    parser_.reset();
    auto self = this->shared_from_this();
    shared_->handler(std::move(request), [self, client = client_](ApiResponse response) {
      // Charged where it was made, so that an answer past the budget is dropped at once;
      // an answer that grew far past its text gives the rest back first.
      if (response.body.capacity() > response.body.size() + AnswerSlack) {
        response.body.shrink_to_fit();
      }
      self->shared_->answers.Release(client, InFlightCharge);
      std::size_t charged = response.body.capacity();
      if (!self->shared_->answers.Charge(client, charged)) {
        response = ErrorResponse(AnswersBusy());
        charged = 0;
        ++self->shared_->answerRefusals;
      }
      asio::post(self->stream_.get_executor(), [self, client, charged, response = std::move(response)]() mutable {
        self->OnRouteAnswered(std::move(response), std::move(client), charged);
      });
    });
  }

  void OnRouteAnswered(ApiResponse response, std::string client, std::size_t charged) {
    answerClient_ = std::move(client);
    answerCharged_ = charged;
    // A route that took the token without 401 vouches for it on this connection.
    if (response.status < 500 && response.status != 401 && HttpApi::NeedsToken(method_, path_)) {
      verifiedToken_ = authorization_;
    }
    Answer(std::move(response), false);
  }

  void Refuse(const ServiceError& error) { Answer(ErrorResponse(error), true); }

  void Answer(ApiResponse answer, bool close) {
    ReleaseBody();
    const bool keepAlive = keepAlive_ && !close && !shared_->draining.load(std::memory_order_relaxed);
    Report(answer.status);
    headRead_ = {};
    ResponseHead(answer, keepAlive, head_);
    body_ = std::move(answer.body);
    written_ = 0;
    headPending_ = true;
    closeAfter_ = !keepAlive;
    drainAfter_ = close;
    WritePiece();
  }

  void WritePiece() {
    piece_ = std::min(WritePieceBytes, body_.size() - written_);
    const asio::const_buffer piece = asio::buffer(body_.data() + written_, piece_);
    Lowest().expires_after(Options().writeTimeout);
    if (headPending_) {
      headPending_ = false;
      const std::array<asio::const_buffer, 2> parts{asio::buffer(head_), piece};
      return asio::async_write(stream_, parts, Bind(&Connection::OnPieceWritten));
    }
    asio::async_write(stream_, piece, Bind(&Connection::OnPieceWritten));
  }

  // Tells the observer of the answer and logs its line, made in a buffer the connection
  // keeps.
  void Report(int status) {
    const bool timed = headRead_ != Steady::time_point{};
    const double seconds = timed ? std::chrono::duration<double>(Steady::now() - headRead_).count() : -1.0;
    if (Options().observe) {
      Options().observe({method_, path_, status, seconds});
    }
    if (!Options().log) {
      return;
    }
    RequestLogRecord record{{}, method_, path_, status, std::nullopt, {}};
    if (timed) {
      record.milliseconds = seconds * 1000;
    }
    std::string id;
    if (Options().logFormat == LogFormat::Json) {
      record.time = std::chrono::system_clock::now();
      id = shared_->NextRequestId();
      record.requestId = id;
    }
    logLine_.clear();
    AppendRequestLogLine(Options().logFormat, record, logLine_);
    Options().log(logLine_);
  }

  // The status line and header fields of an answer, written out by hand: every answer
  // has the same few fields, and this takes no allocation once `head` has grown.
  void ResponseHead(const ApiResponse& answer, bool keepAlive, std::string& head) const {
    head.assign(version_ == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
    head += std::to_string(answer.status);
    head += ' ';
    head += http::obsolete_reason(static_cast<http::status>(answer.status));
    head += "\r\nContent-Type: ";
    head += answer.contentType;
    head += "\r\n";
    if (answer.retryAfterSeconds > 0) {
      head += "Retry-After: ";
      head += std::to_string(answer.retryAfterSeconds);
      head += "\r\n";
    }
    // HTTP/1.1 keeps a connection unless told, HTTP/1.0 closes it unless told; a close
    // is said in both.
    if (!keepAlive) {
      head += "Connection: close\r\n";
    } else if (version_ < 11) {
      head += "Connection: keep-alive\r\n";
    }
    head += "Content-Length: ";
    head += std::to_string(answer.body.size());
    head += "\r\n\r\n";
  }

  void OnPieceWritten(error_code ec, std::size_t) {
    if (!ec) {
      written_ += piece_;
      if (written_ < body_.size()) {
        return WritePiece();
      }
    }
    InFlight(false);
    body_.clear();
    body_.shrink_to_fit();  // the next answer brings its own
    ReleaseAnswer();
    if (ec) {
      return Close(false);
    }
    if (closeAfter_) {
      return Close(drainAfter_);
    }
    if (buffer_.size() == 0 && buffer_.capacity() > ReadChunk) {
      buffer_.shrink_to_fit();  // an idle connection keeps no large buffer
    }
    parser_.reset();
    ReadRequest();
  }

  // Ends the connection. With `drain`, the client may still be sending a request that
  // was refused: the server stops sending, reads and drops what arrives for a moment,
  // and closes then, so that the client sees the answer rather than a reset.
  void Close(bool drain) {
    InFlight(false);
    error_code ignored;
    if constexpr (Tls) {
      if (drain) {
        Lowest().expires_after(LingerTime);
        return stream_.async_shutdown(Bind(&Connection::OnTlsShutdown));
      }
    } else {
      if (drain) {
        Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        Lowest().expires_after(LingerTime);
        buffer_.clear();
        return stream_.async_read_some(buffer_.prepare(ReadChunk), Bind(&Connection::OnDrained));
      }
    }
    Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest().close();
  }

  void OnTlsShutdown(error_code) { Close(false); }

  void OnDrained(error_code ec, std::size_t bytes) {
    drained_ += bytes;
    if (ec || drained_ > LingerBytes) {
      return Close(false);
    }
    stream_.async_read_some(buffer_.prepare(ReadChunk), Bind(&Connection::OnDrained));
  }

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<asio::ssl::context> tlsContext_;  // outlives the stream made with it
  Stream stream_;
  std::string peer_;
  const bool reject_;
  beast::flat_buffer buffer_;
  IdleList* const idle_;                   // plain streams' idle wait
  bool holdsBuffer_ = false;               // counted in Shared::buffersHeld
  std::unique_ptr<RequestParser> parser_;  // while a request is read
  std::string head_;                       // of the answer being written
  std::string logLine_;
  std::string body_;         // of the answer being written
  std::size_t written_ = 0;  // bytes of body_ the client has been sent
  std::size_t piece_ = 0;    // bytes of body_ in the write under way
  bool headPending_ = false;
  bool closeAfter_ = false;
  bool drainAfter_ = false;
  std::string client_;         // of the request being read
  std::string authorization_;  // of the request being read
  std::string verifiedToken_;  // the Authorization a route last took on this connection
  std::string answerClient_;   // charged with the answer being written
  std::size_t answerCharged_ = 0;
  Steady::time_point firstByte_;
  Steady::time_point headRead_;
  std::string method_ = "-";
  std::string path_ = "-";
  bool keepAlive_ = true;
  unsigned version_ = 11;
  std::size_t charged_ = 0;
  std::size_t drained_ = 0;
  bool inFlight_ = false;
};

Expected<tcp::endpoint> ResolveListen(asio::io_context& context, const std::string& listen, int port) {
  error_code ec;
  const auto address = asio::ip::make_address(listen, ec);
  if (!ec) {
    return tcp::endpoint(address, static_cast<unsigned short>(port));
  }
  tcp::resolver resolver(context);
  const auto found = resolver.resolve(listen, std::to_string(port), tcp::resolver::passive, ec);
  if (ec || found.empty()) {
    return Fail("cannot listen on " + listen + ": not an address of this machine");
  }
  return found.begin()->endpoint();
}

std::string ListenFailure(const std::string& where, const error_code& ec) {
  if (ec == asio::error::address_in_use) {
    return "cannot listen on " + where + ": the port is in use by another program";
  }
  if (ec == asio::error::access_denied) {
    return "cannot listen on " + where + ": the port needs privileges this program does not have";
  }
  if (ec == boost::system::errc::address_not_available) {
    return "cannot listen on " + where + ": not an address of this machine";
  }
  return "cannot listen on " + where + ": " + ec.message();
}

}  // namespace

struct HttpServer::State {
  std::shared_ptr<Shared> shared;
  // One per I/O thread.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  // The acceptor's own, run by a thread that does nothing else. The C library gives each
  // thread its own heap: what asio keeps of every socket it ever registered (its
  // descriptor states, reused and never freed) is made on the accepting thread, and a
  // connection's memory on its I/O thread, so that memory of closed connections is not
  // pinned between kept states and can be given back.
  asio::io_context acceptContext{1};
  // One per I/O thread, after the contexts so that they go first.
  std::vector<std::unique_ptr<IdleList>> idle;
  std::size_t nextContext = 0;  // used by the acceptor's handler only
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> acceptPause;

  State(HttpServerOptions options, RequestHandler handler)
      : shared(std::make_shared<Shared>(std::move(options), std::move(handler))) {
    const int threads = std::max(1, shared->options.ioThreads);
    for (int i = 0; i < threads; ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      idle.push_back(std::make_unique<IdleList>(contexts.back()->get_executor(), shared->options.idleTimeout));
    }
    acceptor.emplace(acceptContext);
    acceptPause.emplace(acceptContext);
  }

  void Accept() {
    if (!acceptor->is_open()) {
      return;  // no longer accepting (a graceful stop)
    }
    // Connections are dealt to the I/O threads in turn.
    const std::size_t home = nextContext++ % contexts.size();
    acceptor->async_accept(contexts[home]->get_executor(), [this, home](error_code ec, Socket socket) {
      if (ec == asio::error::operation_aborted) {
        return;
      }
      if (ec) {
        // Out of descriptors or memory: wait a moment rather than spin.
        if (shared->options.log) {
          shared->options.log("accept failed: " + ec.message());
        }
        acceptPause->expires_after(std::chrono::milliseconds(100));
        acceptPause->async_wait([this](error_code waited) {
          if (!waited) {
            Accept();
          }
        });
        return;
      }
      Admit(std::move(socket), home);
      Accept();
    });
  }

  // Counts the connection in the order they came; the connection itself is made on its
  // own I/O thread (see acceptContext).
  void Admit(Socket socket, std::size_t home) {
    error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    std::string address = ec ? std::string("-") : peer.address().to_string();
    // Past the cap or the peer's share the connection is told so, while few are.
    const bool overCap = !shared->connections.Charge(address, 1);
    if (overCap) {
      ++shared->refused;
    }
    if (overCap && shared->rejecting.load() >= MaxRejecting) {
      return;  // the socket closes as it goes out of scope
    }
    socket.set_option(tcp::no_delay(true), ec);
    const Executor executor = socket.get_executor();
    asio::post(executor, [this, socket = std::move(socket), address = std::move(address), overCap, home]() mutable {
      Start(std::move(socket), std::move(address), overCap, home);
    });
  }

  void Start(Socket socket, std::string address, bool overCap, std::size_t home) {
    if (shared->tls) {
      using TlsStream = beast::ssl_stream<PlainStream>;
      auto context = shared->tls->Current();
      TlsStream stream(PlainStream(std::move(socket)), *context);
      std::make_shared<Connection<TlsStream>>(shared, std::move(context), std::move(stream), std::move(address),
                                              overCap, nullptr)
          ->Start();
    } else {
      std::make_shared<Connection<PlainStream>>(shared, nullptr, PlainStream(std::move(socket)), std::move(address),
                                                overCap, idle[home].get())
          ->Start();
    }
  }
};

HttpServer::HttpServer(HttpServerOptions options, RequestHandler handler)
    : state_(std::make_unique<State>(std::move(options), std::move(handler))) {}

HttpServer::~HttpServer() { Stop(); }

Expected<int> HttpServer::Bind() {
  const auto& options = state_->shared->options;
  if (!options.tlsCert.empty()) {
    TRY(state_->shared->tls.emplace(options.tlsCert, options.tlsKey).Load());
  }
  const std::string where = options.listen + ":" + std::to_string(options.port);
  const tcp::endpoint endpoint = TRY(ResolveListen(*state_->contexts.front(), options.listen, options.port));
  auto& acceptor = *state_->acceptor;
  error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  // SO_REUSEADDR lets a restarted server take its port while old connections linger in
  // TIME_WAIT; on Linux it never lets two listening sockets share a port (that would be
  // SO_REUSEPORT, which is left off on purpose).
  if (!ec) {
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  }
  if (!ec) {
    acceptor.bind(endpoint, ec);
  }
  if (!ec) {
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
  }
  if (ec) {
    return Fail(ListenFailure(where, ec), ec.value());
  }
  return static_cast<int>(acceptor.local_endpoint().port());
}

void HttpServer::Run() {
  asio::post(state_->acceptContext, [this] { state_->Accept(); });
  std::vector<std::thread> threads;
  threads.reserve(state_->contexts.size());
  threads.emplace_back([this] { state_->acceptContext.run(); });
  for (std::size_t i = 1; i < state_->contexts.size(); ++i) {
    threads.emplace_back([this, i] {
      // Serves its connections, and waits for new ones while it has none.
      auto guard = asio::make_work_guard(*state_->contexts[i]);
      state_->contexts[i]->run();
    });
  }
  auto guard = asio::make_work_guard(*state_->contexts.front());
  state_->contexts.front()->run();
  for (auto& thread : threads) {
    thread.join();
  }
}

void HttpServer::Stop() {
  state_->acceptContext.stop();
  for (auto& context : state_->contexts) {
    context->stop();
  }
}

void HttpServer::BeginDrain() { state_->shared->draining = true; }

void HttpServer::StopAccepting() {
  // The acceptor belongs to the accepting thread; once this returns, the listening socket
  // is closed (unless that thread does not run, which the wait bounds).
  auto closed = std::make_shared<std::promise<void>>();
  asio::post(state_->acceptContext, [this, closed] {
    error_code ignored;
    state_->acceptor->close(ignored);
    state_->acceptPause->cancel();
    closed->set_value();
  });
  closed->get_future().wait_for(std::chrono::seconds(5));
}

std::size_t HttpServer::RequestsInFlight() const { return state_->shared->inFlight.load(); }

Expected<void> HttpServer::ReloadTls() {
  if (!state_->shared->tls) return {};
  return state_->shared->tls->Load();
}

std::size_t HttpServer::OpenConnections() const { return state_->shared->open.load(); }

FrontEndCounters HttpServer::Counters() const {
  const Shared& shared = *state_->shared;
  FrontEndCounters counters;
  counters.open = shared.open.load();
  counters.refused = shared.refused.load();
  counters.inFlight = shared.inFlight.load();
  counters.bodyBytes = shared.bodies.Held();
  counters.bodyBudget = shared.bodies.Total();
  counters.bodyRefusals = shared.bodyRefusals.load();
  counters.answerBytes = shared.answers.Held();
  counters.answerBudget = shared.answers.Total();
  counters.answerRefusals = shared.answerRefusals.load();
  return counters;
}

}  // namespace vornik::cloud
