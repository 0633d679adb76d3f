/*
 * Binds a Unix datagram socket on construction, lets a test take the messages sent to it one per
 * call of Next, and closes it on destruction.
 */
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>

namespace vornik::cloud::testing {

// A datagram socket standing in for the service manager's.
class NotifyListener {
 public:
  explicit NotifyListener(std::string path) : path_(std::move(path)) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its ending zero, which is copied with it.
    if (path_.size() >= sizeof address.sun_path) {
      throw std::runtime_error("the test notify socket's path is too long: " + path_);
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    // A leading '@' selects Linux's abstract namespace, where the name starts with a zero byte and
    // no file is made.
    if (path_[0] == '@') {
      address.sun_path[0] = '\0';
    }
    // Each byte of an abstract name counts, so its ending zero is left out: "@ab" adds 3 to the
    // offset, "/ab" adds 4.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path_.size() + (path_[0] == '@' ? 0 : 1));
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      throw std::runtime_error("cannot bind the test notify socket " + path_);
    }
  }
  ~NotifyListener() {
    close(fd_);
    if (path_[0] == '/') {
      unlink(path_.c_str());
    }
  }
  NotifyListener(const NotifyListener&) = delete;
  NotifyListener& operator=(const NotifyListener&) = delete;
  // The next message, or "" when none comes within `timeout`.
  std::string Next(std::chrono::milliseconds timeout) {
    pollfd wait{fd_, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(timeout.count())) != 1) {
      return "";
    }
    char text[512];
    // One call takes one datagram, of which at most 512 bytes are kept.
    const ssize_t got = recv(fd_, text, sizeof text, 0);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
  }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace vornik::cloud::testing
