/*
 * Sends state messages to the service manager as single datagrams. FromEnvironment reads the
 * socket name once; each Send checks it, builds the address and opens and closes a descriptor of
 * its own, so no connection is kept between messages.
 */
#include "cloud/server/SystemdNotify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vornik::cloud {

SystemdNotify::SystemdNotify(std::string socket) : socket_(std::move(socket)) {}

SystemdNotify SystemdNotify::FromEnvironment() {
  const char* socket = std::getenv("NOTIFY_SOCKET");
  return SystemdNotify(socket != nullptr ? socket : "");
}

Expected<void> SystemdNotify::Send(std::string_view message) const {
  if (socket_.empty()) {
    return {};
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict size bound leaves room for a path's terminating zero, which address{} has already
  // written.
  if ((socket_[0] != '/' && socket_[0] != '@') || socket_.size() >= sizeof address.sun_path) {
    return Fail("NOTIFY_SOCKET is neither a socket path nor an abstract socket name: " + socket_);
  }
  std::memcpy(address.sun_path, socket_.data(), socket_.size());
  if (socket_[0] == '@') {
    address.sun_path[0] = '\0';  // an abstract name; its length counts, not a terminating zero
  }
  // A path counts its terminating zero and an abstract name has none: "/run/n" adds 7 to the
  // offset, "@abc" adds 4.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_.size() + (socket_[0] == '@' ? 0 : 1));
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    const int error = errno;
    return Fail(std::string("cannot tell the service manager: ") + std::strerror(error), error);
  }
  const ssize_t sent =
      sendto(fd, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), length);
  // Saved before close, which may overwrite errno.
  const int error = errno;
  close(fd);
  if (sent != static_cast<ssize_t>(message.size())) {
    return Fail("cannot tell the service manager " + std::string(message) + ": " + std::strerror(error), error);
  }
  return {};
}

}  // namespace vornik::cloud
