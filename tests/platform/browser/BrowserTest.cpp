/*
 * Tests which URLs may be opened, how the desktop browser passes them to an external handler
 * process, and how the recording browser keeps them for later checks. The desktop tests start real
 * programs through absolute Unix paths such as /bin/sh. A started handler runs beside the test, so
 * its result may be read only after Running has dropped to zero.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/browser/DesktopBrowser.h"
#include "platform/browser/RecordingBrowser.h"
#include "platform/log/Log.h"
#include "support/CaseName.h"

namespace vornik::browser {
namespace {

namespace fs = std::filesystem;

struct UrlCase {
  std::string name;
  std::string url;
  bool openable;
};

class OpenableUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenableUrlTest, OnlyPlainHttpUrlsGoToTheBrowser) {
  EXPECT_EQ(IsOpenableUrl(GetParam().url), GetParam().openable);
}

// The case names become part of the test names, for which GoogleTest allows only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Urls, OpenableUrlTest,
    ::testing::Values(UrlCase{"https_place", "https://www.google.com/maps/place/+Ring%20+4+85101+Lenting", true},
                      UrlCase{"http_loopback", "http://127.0.0.1:8471/x?a=b&c=d#e", true},
                      UrlCase{"file_scheme", "file:///etc/passwd", false}, UrlCase{"option_like", "--help", false},
                      UrlCase{"no_host", "https:///path", false},
                      UrlCase{"blank_inside", "https://a.example/b c", false},
                      UrlCase{"line_break_inside", "https://a.example/b\nc", false}, UrlCase{"empty", "", false}),
    vornik::testing::ByName{});

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The handler gets the URL as one argument: shell characters in it reach the handler
// verbatim and nothing runs them. The handler here writes its argument to a file.
TEST(DesktopBrowser, HandsTheUrlOverAsOneArgument) {
  // The process id keeps test runs that happen at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("vornik-browser-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path out = folder / "url.txt";
  const fs::path pwned = folder / "pwned";
  // With sh -c, the first argument after the script becomes $0 and the next one $1. So $0 is the
  // output file and $1 the URL, which the browser appends. Both are quoted in the script, so the
  // shell does not split or expand them.
  DesktopBrowser browser({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", out.string()});
  // If a shell evaluated this text, touch would create the pwned file. ${IFS} stands in for a
  // blank, because a URL with a real blank is refused before any handler starts.
  const std::string url = "https://maps.example/maps/place/+A;touch%20x+$(touch${IFS}" + pwned.string() + ")+`id`+&q=1";
  ASSERT_TRUE(browser.OpenUrl(url));
  // The handler ends (bounded at 60 s, far past a busy machine's delays).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (browser.Running() > 0 && std::chrono::steady_clock::now() < deadline) {
    browser.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Tells a handler that ended from a loop that ran out of time. The file is complete only once
  // the handler is done.
  EXPECT_EQ(browser.Running(), 0u);
  EXPECT_EQ(Slurp(out), url);
  EXPECT_FALSE(fs::exists(pwned));
  fs::remove_all(folder);
}

TEST(DesktopBrowser, ReportsAHandlerThatCannotStartAndRefusesOtherSchemes) {
  // The capture has to exist before OpenUrl is called, as it sees only lines written during its
  // lifetime.
  LogCapture log;
  DesktopBrowser missing({"/nonexistent/vornik-url-handler"});
  EXPECT_FALSE(missing.OpenUrl("https://maps.example/"));
  EXPECT_TRUE(log.Contains("Browser: cannot start /nonexistent/vornik-url-handler: No such file or directory"));
  // This handler exists and could start, so the refusal below comes from the scheme alone, and no
  // process is left running.
  DesktopBrowser browser({"/bin/true"});
  EXPECT_FALSE(browser.OpenUrl("javascript:alert(1)"));
  EXPECT_EQ(browser.Running(), 0u);
}

TEST(RecordingBrowser, KeepsWhatItWasAskedToOpen) {
  RecordingBrowser browser;
  EXPECT_TRUE(browser.OpenUrl("https://maps.example/a"));
  // The refused URL must also be absent from the list below, which holds only what was accepted,
  // in order.
  EXPECT_FALSE(browser.OpenUrl("ftp://maps.example/b"));
  EXPECT_TRUE(browser.OpenUrl("https://maps.example/c"));
  EXPECT_EQ(browser.Urls(), (std::vector<std::string>{"https://maps.example/a", "https://maps.example/c"}));
}

}  // namespace
}  // namespace vornik::browser
