#pragma once

#include <sys/types.h>

#include <string>

namespace vornik::testing {

// A dbus-daemon of the test's own, so tests talk D-Bus over a real bus without touching
// the machine's buses. It runs from a configuration of its own (no service activation,
// nothing of the machine's session configuration) with its socket, configuration and log
// in a fresh folder, which goes with the object; the daemon is stopped with it.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The bus address, empty when the daemon did not start.
  const std::string& Address() const { return address_; }
  // Why it did not start, with the daemon's own words; empty when it did.
  const std::string& Failure() const { return failure_; }

 private:
  void Start();

  pid_t pid_ = -1;
  std::string folder_;
  std::string address_;
  std::string failure_;
};

}  // namespace vornik::testing
