/*
 * Starts a program as a child process, learns its port from a pipe on its stdout and ends it with
 * a signal. The constructor waits for the port line, so Port() is settled once the object exists.
 * Stderr goes to a log file of the object's own, which Log() can read until the destructor removes
 * it. pid_ is above zero only while there is a child to collect, so a second Stop() just returns
 * the remembered status.
 */
#include "support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has programs declare it

namespace vornik::testing {

using namespace std::chrono_literals;

SimProcess::SimProcess(const std::string& program, std::vector<std::string> extraArgs) {
  logPath_ = std::filesystem::temp_directory_path() /
             ("vornik-sim-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".log");
  int out[2];
  if (::pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The child needs only the write end. The parent closes its own copy of that end after the
  // spawn; otherwise ReadPort() would not see end of file when the child dies.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args = {program, "--port", "0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // These pointers lead into the strings of args, which must not change until the spawn is done.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  stdout_ = out[0];
  if (pid_ > 0) port_ = ReadPort();
}

SimProcess::~SimProcess() {
  Stop();
  if (stdout_ >= 0) ::close(stdout_);
  std::filesystem::remove(logPath_);
}

int SimProcess::Stop() {
  if (pid_ <= 0) return exitStatus_;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // It ends on its own well within this (60 s), also on a busy machine.
  for (int i = 0; i < 6000; ++i) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return exitStatus_;
    }
    std::this_thread::sleep_for(10ms);
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  // A collected process id may be given to another process, so it must not be signalled again.
  pid_ = -1;
  return exitStatus_ = -1;
}

std::string SimProcess::Log() const {
  std::ifstream in(logPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads "vornik-sim listening on http://HOST:PORT"; waits at most 60 s, or until the
// program ends.
int SimProcess::ReadPort() {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{stdout_, POLLIN, 0};
    // A wait of at most 100 ms lets the loop look at the deadline even when nothing is printed.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  // The last colon stands before the port; an earlier one belongs to "http:". atoi then stops at
  // the line break.
  const std::size_t colon = line.rfind(':');
  if (line.find("listening on http://") == std::string::npos || colon == std::string::npos) return -1;
  return std::atoi(line.c_str() + colon + 1);
}

}  // namespace vornik::testing
