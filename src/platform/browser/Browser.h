#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace vornik::browser {

// Opening a URL in the system browser.
class Browser {
 public:
  virtual ~Browser() = default;
  // Hands the URL over; returns false when it was refused or could not be handed over.
  virtual bool OpenUrl(const std::string& url) = 0;
  // Advances the browser's own work; the app calls it once per frame with the I/O.
  virtual void Poll() {}
};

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

// Keeps the URLs instead of opening them: for headless runs and tests.
class RecordingBrowser final : public Browser {
 public:
  bool OpenUrl(const std::string& url) override;
  const std::vector<std::string>& Urls() const { return urls_; }

 private:
  std::vector<std::string> urls_;
};

}  // namespace vornik::browser
