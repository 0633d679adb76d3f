#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/Expected.h"

namespace vornik::cloud {

// Tells the service manager how the server is doing (systemd's Type=notify): one
// datagram per message to the socket that NOTIFY_SOCKET names, a path or, with a
// leading '@', an abstract socket. Without NOTIFY_SOCKET every message is dropped.
//
//   | message     | sent                                          |
//   |-------------|-----------------------------------------------|
//   | READY=1     | once the server listens                       |
//   | RELOADING=1 | when SIGHUP reloads the certificate, then     |
//   |             | READY=1 again                                 |
//   | STOPPING=1  | when the graceful stop begins                 |
class SystemdNotify {
 public:
  explicit SystemdNotify(std::string socket);  // empty: messages are dropped
  static SystemdNotify FromEnvironment();

  bool Enabled() const { return !socket_.empty(); }
  // Sends one message; fails with the reason when it could not be sent.
  Expected<void> Send(std::string_view message) const;

 private:
  std::string socket_;
};

}  // namespace vornik::cloud
