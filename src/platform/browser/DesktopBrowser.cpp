/*
 * Checks a URL, then starts the configured handler with it as the last argument and remembers the
 * child's pid. Poll collects ended children without blocking; OpenUrl and the destructor call it
 * too, so the list also shrinks between frames.
 */
#include "platform/browser/DesktopBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "platform/log/Log.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX has programs declare it

namespace vornik::browser {

bool IsOpenableUrl(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/' || url.size() > 8192) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as a control
    // character without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

DesktopBrowser::DesktopBrowser(std::vector<std::string> handler) : handler_(std::move(handler)) {}

DesktopBrowser::~DesktopBrowser() {
  // The handlers live on as the desktop's; only their exit status is collected, if ready.
  Poll();
}

bool DesktopBrowser::OpenUrl(const std::string& url) {
  Poll();
  if (!IsOpenableUrl(url) || handler_.empty()) {
    Log::Write("Browser: refused to open a URL that is not plain http(s)");
    return false;
  }
  std::vector<std::string> args = handler_;
  args.push_back(url);
  std::vector<char*> argv;
  // These pointers reach into args, which must not change from here until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args.front().c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    Log::Write("Browser: cannot start " + args.front() + ": " + std::strerror(error));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void DesktopBrowser::Poll() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    // 0 means still running; a pid means just reaped and -1 that there is no such child to wait
    // for, so both leave the list.
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

}  // namespace vornik::browser
