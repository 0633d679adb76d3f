#include "PostgresCutProxy.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

constexpr const char* SocketName = ".s.PGSQL.5432";

sockaddr_un SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An equal size is refused too, because the copy below includes the terminating zero.
  if (path.size() >= sizeof address.sun_path) {
    throw std::runtime_error("socket path too long: " + path);
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// A send may take only part of the data, so it repeats until nothing is left. MSG_NOSIGNAL turns a
// closed peer into an error return; otherwise SIGPIPE would end the test process.
bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) {
      return false;
    }
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

std::uint32_t ReadLength(const std::string& buffer, std::size_t at) {
  std::uint32_t length = 0;
  // Copied out because the four bytes may not be aligned for an integer; they arrive in network
  // byte order. The caller must have checked that they are there.
  std::memcpy(&length, buffer.data() + at, 4);
  return ntohl(length);
}

// The size of the first whole message in `buffer` (type byte included when `typed`), or 0
// while it is incomplete.
std::size_t WholeMessage(const std::string& buffer, bool typed) {
  const std::size_t header = typed ? 5 : 4;
  if (buffer.size() < header) {
    return 0;
  }
  // The length field counts itself but not the type byte: a typed message with length 5 takes 6
  // bytes in the buffer.
  const std::size_t size = (typed ? 1 : 0) + ReadLength(buffer, typed ? 1 : 0);
  return buffer.size() >= size ? size : 0;
}

bool IsCommit(const std::string& message) {
  if (message.empty() || message[0] != 'Q') {
    return false;
  }
  // Skips the type byte and the four length bytes. The text ends in a zero byte, so "commit;" is
  // trimmed at the end and raised to "COMMIT" before it is compared.
  std::string text = message.substr(5);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ' || text.back() == ';')) {
    text.pop_back();
  }
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text == "COMMIT" || text == "END";
}

std::string PercentDecode(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

std::string PercentEncodePath(const std::string& path) {
  std::string encoded;
  for (char c : path) {
    encoded += c == '/' ? std::string("%2F") : std::string(1, c);
  }
  return encoded;
}

}  // namespace

std::string TestPostgresSocket() {
  // postgresql://vornik@%2Ftmp%2Fvornik-postgres.XXXX:5432
  const std::string url = PostgresBaseUrl();
  const auto at = url.find('@');
  const auto port = url.rfind(':');
  if (at == std::string::npos || port == std::string::npos || port < at) {
    return {};
  }
  return PercentDecode(url.substr(at + 1, port - at - 1)) + "/" + SocketName;
}

PostgresCutProxy::PostgresCutProxy(std::string targetSocket, const std::string& dir)
    : targetSocket_(std::move(targetSocket)), dir_(dir) {
  if (::pipe(stopPipe_) != 0) {
    throw std::runtime_error("pipe failed");
  }
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = SocketAddress(dir_ + "/" + SocketName);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0) {
    throw std::runtime_error(std::string("cannot listen for the relay: ") + std::strerror(errno));
  }
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

PostgresCutProxy::~PostgresCutProxy() {
  // Nobody reads this byte, so the pipe stays readable and the single write wakes the acceptor and
  // every relay.
  const char stop = 's';
  (void)!::write(stopPipe_[1], &stop, 1);
  // The acceptor is joined before the relays because it is what adds to the list. The descriptors
  // are closed only after no thread can still be polling them.
  acceptor_.join();
  {
    std::lock_guard lock(threadsMutex_);
    for (auto& relay : relays_) {
      relay.join();
    }
  }
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

std::string PostgresCutProxy::Url(const std::string& database) const {
  return "postgresql://vornik@" + PercentEncodePath(dir_) + ":5432/" + database;
}

// The added 1 keeps 0 free for "not armed": AfterCommit is stored as 1 and BeforeCommit as 2.
void PostgresCutProxy::Arm(Cut cut) { armed_ = 1 + static_cast<int>(cut); }

// Reading and clearing in one step lets only one of several relays that see a COMMIT at the same
// time make the cut.
int PostgresCutProxy::TakeArmed() { return armed_.exchange(0); }

void PostgresCutProxy::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      continue;
    }
    if (fds[1].revents != 0) {
      return;
    }
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) {
      std::lock_guard lock(threadsMutex_);
      relays_.emplace_back([this, client] { Relay(client); });
    }
  }
}

// `pending` may hold several messages or only part of one; an unfinished message stays there until
// more bytes arrive. `started` is false only for the first message, which has no type byte.
bool PostgresCutProxy::ForwardClientMessages(std::string& pending, int server, bool& started, bool& awaitAnswer) {
  for (;;) {
    const std::size_t size = WholeMessage(pending, started);
    if (size == 0) {
      return true;
    }
    const std::string message = pending.substr(0, size);
    pending.erase(0, size);
    started = true;
    int armed = 0;
    // The armed cut is taken only after the message has proved to be a COMMIT; in the other order,
    // the next ordinary message would use it up.
    if (IsCommit(message) && (armed = TakeArmed()) != 0) {
      ++cuts_;
      if (armed == 1 + static_cast<int>(Cut::BeforeCommit)) {
        return false;
      }
      awaitAnswer = true;  // the server's answer to this COMMIT is read and dropped
    }
    if (!SendAll(server, message.data(), message.size())) {
      return false;
    }
    // Whatever the client sent after the COMMIT stays unsent, so the next ReadyForQuery from the
    // server belongs to the COMMIT.
    if (awaitAnswer) {
      return true;
    }
  }
}

// The relay owns the client descriptor and closes it on every way out, also when the server cannot
// be reached.
void PostgresCutProxy::Relay(int client) {
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un target = SocketAddress(targetSocket_);
  if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    ::close(client);
    if (server >= 0) ::close(server);
    return;
  }
  std::string fromClient;
  std::string answer;  // the withheld answer to a cut COMMIT
  bool started = false;
  bool awaitAnswer = false;
  char buffer[16384];
  for (bool open = true; open;) {
    pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      continue;
    }
    if (fds[2].revents != 0) {
      break;
    }
    // The server's side is handled first and the loop then polls again. Client data that was ready
    // at the same time stays in its socket and is reported on the next round.
    if (fds[1].revents != 0) {
      const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
      if (got <= 0) {
        break;
      }
      if (!awaitAnswer) {
        open = SendAll(client, buffer, static_cast<std::size_t>(got));
        continue;
      }
      // Drop the answer up to its ReadyForQuery ('Z'): the commit is done, then cut.
      answer.append(buffer, static_cast<std::size_t>(got));
      // One read may bring several messages or cut one in half. Whole ones before the 'Z' are
      // removed, and a partial one waits for the next read. The break leaves only this inner loop;
      // clearing `open` is what ends the relay.
      for (std::size_t size = 0; (size = WholeMessage(answer, true)) != 0;) {
        if (answer[0] == 'Z') {
          open = false;
          break;
        }
        answer.erase(0, size);
      }
      continue;
    }
    // While the answer is awaited, the client's bytes are left unread, so nothing more reaches the
    // server on this connection.
    if (fds[0].revents != 0 && !awaitAnswer) {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) {
        break;
      }
      fromClient.append(buffer, static_cast<std::size_t>(got));
      open = ForwardClientMessages(fromClient, server, started, awaitAnswer);
    }
  }
  ::shutdown(client, SHUT_RDWR);
  ::close(client);
  ::close(server);
}

}  // namespace vornik::cloud::testing
