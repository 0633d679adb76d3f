#pragma once

#include <sys/types.h>

#include <string>

namespace vornik::testing {

// A dbus-daemon of the test's own (session configuration, its socket in /tmp), so tests
// talk D-Bus over a real bus without touching the machine's buses. Stopped with the object.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The bus address, empty when the daemon did not start.
  const std::string& Address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace vornik::testing
