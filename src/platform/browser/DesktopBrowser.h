#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/browser/Browser.h"

namespace vornik::browser {

// Whether a URL may go to a browser: http or https, a host, no blanks or control
// characters (so it is one argument that no handler can read as an option).
bool IsOpenableUrl(std::string_view url);

// The desktop's URL handler (xdg-open by default), started with an argument vector, never
// through a shell: the URL is one argument, whatever characters it holds. The handler is
// not waited for; finished handlers are reaped in Poll and on destruction.
class DesktopBrowser final : public Browser {
 public:
  explicit DesktopBrowser(std::vector<std::string> handler = {"xdg-open"});
  ~DesktopBrowser() override;
  DesktopBrowser(const DesktopBrowser&) = delete;
  DesktopBrowser& operator=(const DesktopBrowser&) = delete;

  bool OpenUrl(const std::string& url) override;
  void Poll() override;
  // Handlers started and not yet reaped.
  std::size_t Running() const { return children_.size(); }

 private:
  std::vector<std::string> handler_;
  std::vector<pid_t> children_;
};

}  // namespace vornik::browser
