#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vornik::testing {

// The demo car program started with --port 0 for a test; the port comes from its first
// line on stdout and its stderr goes to a file the test can read. Stopped with the object.
class SimProcess {
 public:
  SimProcess(const std::string& program, std::vector<std::string> extraArgs);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  // The port it listens on, or -1 when it did not start.
  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return BaseUrl() + path; }

  // Ends the program with SIGTERM; returns its exit status (-1 when it had to be killed).
  int Stop();
  // What it wrote to stderr so far.
  std::string Log() const;

 private:
  int ReadPort();

  static inline int counter_ = 0;
  pid_t pid_ = -1;
  int stdout_ = -1;
  int port_ = -1;
  int exitStatus_ = -1;
  std::filesystem::path logPath_;
};

}  // namespace vornik::testing
