/*
 * Runs a dbus-daemon as a child process and learns its address from the first line it prints. The
 * constructor does all the starting and reports trouble through the failure text, so a test checks
 * that before it uses the address. The folder and process id recorded on the way tell the
 * destructor what to clean up, even after a start that stopped halfway.
 */
#include "PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has programs declare it

namespace vornik::testing {
namespace {

// The daemon prints its address once it listens; on a busy machine that can take a
// while, so the bound is generous. A daemon that ends is noticed at once.
constexpr auto StartLimit = std::chrono::seconds(60);

std::string Configuration(const std::string& folder) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:dir=" +
         folder +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PrivateBus::PrivateBus() {
  Start();
  // Covers an empty first line, which ends Start() with neither an address nor a reason.
  if (address_.empty() && failure_.empty()) failure_ = "dbus-daemon did not start";
}

void PrivateBus::Start() {
  // mkdtemp replaces the X's in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "vornik-bus.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    failure_ = "cannot make a folder for the bus";
    return;
  }
  folder_ = pattern;
  const std::string config = folder_ + "/bus.conf";
  const std::string log = folder_ + "/daemon.log";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the daemon reads it.
  std::ofstream(config) << Configuration(folder_);

  int out[2];
  if (::pipe(out) != 0) {
    failure_ = "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> args = {"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
                                   "--print-address=1"};
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);

  std::string line;
  bool ended = pid_ <= 0;
  const auto deadline = std::chrono::steady_clock::now() + StartLimit;
  // The address may arrive in pieces, so they are collected up to the newline. Waiting at most 100
  // ms at a time lets the deadline be checked while the daemon is silent.
  while (!ended && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    // End of file can be seen only because the parent closed its own write end after the spawn.
    if (n <= 0) {
      ended = true;  // the daemon closed its output: it has ended
      break;
    }
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (auto end = line.find('\n'); end != std::string::npos) {
    address_ = line.substr(0, end);
    return;
  }
  // Tested first because a failed spawn also sets ended.
  if (pid_ <= 0) {
    failure_ = "dbus-daemon could not be run (scripts/setup installs dbus-daemon)";
  } else if (ended) {
    // The log is copied into the message now, as the destructor removes its folder.
    failure_ = "dbus-daemon ended before it listened: " + ReadFile(log);
  } else {
    failure_ = "dbus-daemon printed no address within 60 s: " + ReadFile(log);
  }
}

PrivateBus::~PrivateBus() {
  // The guard matters: kill with -1 would signal every process the user may signal. Waiting reaps
  // the child and ensures it is gone before its folder is removed.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!folder_.empty()) {
    // With an error code, remove_all reports a failed removal without throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace vornik::testing
