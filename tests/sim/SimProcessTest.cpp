// Runs the real vornik-sim program on a free loopback port and talks to it with the
// app's own HTTP client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/CurlHttpClient.h"
#include "support/SimProcess.h"
#include "vehicle/CarDataParser.h"
#include "vehicle/StationPageScan.h"

namespace vornik::sim {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

using vornik::testing::SimProcess;

// Sends one request and polls the client about every millisecond until the answer is done or 20
// seconds have passed, so a program that does not answer fails the test instead of hanging it.
http::Response Get(http::HttpClient& client, const std::string& url) {
  http::Request request;
  request.url = url;
  auto pending = client.Send(request);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!pending->IsDone() && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(pending->IsDone());
  return pending->Result();
}

// With --frozen, both reads of the document must give the same seven numbers. Paths are matched
// exactly: a longer one and one with a capital letter get 404.
TEST(SimProcess, FrozenCarServesTheStartDocumentAnd404Elsewhere) {
  SimProcess sim(VORNIK_SIM_PATH, {"--frozen"});
  // Port() is -1 when the program did not start, and no URL built from that could work; the log
  // shows the reason.
  ASSERT_GT(sim.Port(), 0) << sim.Log();
  // Held by pointer so that the test can destroy the client, and its connection with it, before it
  // stops the program.
  auto client = std::make_unique<http::CurlHttpClient>();

  for (int i = 0; i < 2; ++i) {
    const http::Response response = Get(*client, sim.Url("/zelvana"));
    ASSERT_EQ(response.status, 200) << response.error;
    const vehicle::CarDataParse parse = vehicle::ParseCarData(response.body, {});
    ASSERT_TRUE(parse.complete) << parse.error;
    EXPECT_EQ(parse.values.FuelAmount_01, 450);
    EXPECT_EQ(parse.values.CurrentSpeed_02, 87);
    EXPECT_EQ(parse.values.GPSLocation_03_1, 48);
    EXPECT_EQ(parse.values.GPSLocation_03_2, 11);
    EXPECT_EQ(parse.values.Temperature_04, 21);
    EXPECT_EQ(parse.values.KMOverall_05, 86033);
    EXPECT_EQ(parse.values.AverageSpeed_06, 64);
  }
  for (const char* path : {"/", "/zelvana/x", "/Zelvana", "/tankstelle"}) {
    SCOPED_TRACE(path);
    const http::Response response = Get(*client, sim.Url(path));
    EXPECT_EQ(response.status, 404);
    EXPECT_TRUE(response.IsHttpError());
  }

  client.reset();  // closes the kept-alive connection, so the program stops at once
  EXPECT_EQ(sim.Stop(), 0);
  // Read after Stop(), when the program can add no more lines. Two reads of the document and four
  // refused paths make the 6 lines counted below; the line that tells the port goes to stdout, so
  // it is not among them.
  const std::string log = sim.Log();
  EXPECT_THAT(log, HasSubstr("127.0.0.1 GET /zelvana 200"));
  EXPECT_THAT(log, HasSubstr("127.0.0.1 GET /Zelvana 404"));
  // One line per request.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6);
}

// Without --frozen the values may change between reads, so no number is expected, only that three
// documents, some 50 ms apart, read to their end.
TEST(SimProcess, LiveCarDocumentsAlwaysParse) {
  SimProcess sim(VORNIK_SIM_PATH, {"--seed", "42"});
  ASSERT_GT(sim.Port(), 0) << sim.Log();
  auto client = std::make_unique<http::CurlHttpClient>();
  for (int i = 0; i < 3; ++i) {
    const http::Response response = Get(*client, sim.Url("/zelvana"));
    ASSERT_EQ(response.status, 200) << response.error;
    const vehicle::CarDataParse parse = vehicle::ParseCarData(response.body, {});
    EXPECT_TRUE(parse.complete) << parse.error << " in " << response.body;
    std::this_thread::sleep_for(50ms);
  }
  client.reset();
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimProcess, StationPageListsTheStationsAroundTheAskedPosition) {
  SimProcess sim(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(sim.Port(), 0) << sim.Log();
  auto client = std::make_unique<http::CurlHttpClient>();
  const http::Response page =
      Get(*client, sim.Url("/tankstelle_liste?lat=48.81429&lon=11.45374&ort=85101&spritsorte=3&r=5"));
  ASSERT_EQ(page.status, 200) << page.error;
  const vehicle::StationScan scan = vehicle::ScanStationPage(page.body);
  EXPECT_EQ(scan.closedRows, 10u);
  ASSERT_TRUE(scan.rows[0].city.has_value());
  EXPECT_THAT(std::string(*scan.rows[0].city), ::testing::MatchesRegex("[0-9]{5} .+"));
  // Frozen prices: the same page twice.
  EXPECT_EQ(Get(*client, sim.Url("/tankstelle_liste?lat=48.81429&lon=11.45374&ort=85101&spritsorte=3&r=5")).body,
            page.body);

  // The status must be 200 here too, because an error page would also differ from the first body.
  const http::Response far = Get(*client, sim.Url("/tankstelle_liste?lat=52.52&lon=13.405&ort=10115&spritsorte=3&r=5"));
  ASSERT_EQ(far.status, 200);
  EXPECT_NE(far.body, page.body);
  // In turn a missing latitude, a latitude that is no number, and a radius of 99 beside two
  // readable coordinates. All three also leave out ort and spritsorte.
  for (const char* query : {"?lon=11.4", "?lat=x&lon=11.4", "?lat=48&lon=11&r=99"}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(Get(*client, sim.Url(std::string("/tankstelle_liste") + query)).status, 400);
  }
  client.reset();
  EXPECT_EQ(sim.Stop(), 0);
}

// Runs vornik-sim to its end with `args`; answers the exit code and what it printed.
int RunToExit(const std::string& args, std::string& output) {
  // The process id keeps test programs running at the same time apart. Calls within one program
  // can share the name, as each removes the file before it returns.
  const auto file = std::filesystem::temp_directory_path() / ("vornik-sim-exit-" + std::to_string(getpid()));
  // The shell splits args at blanks, so one string can hold several options. 2>&1 must follow the
  // redirect for stderr to reach the file.
  const std::string command = std::string(VORNIK_SIM_PATH) + " " + args + " >'" + file.string() + "' 2>&1";
  // Blocks until the program ends, so args must make it stop by itself. The result is a wait
  // status, not an exit code: an exit with 2 usually arrives as 512.
  const int status = std::system(command.c_str());
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  std::filesystem::remove(file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimProcess, SettingsAreCheckedWithOneClearLineAndExitCode2) {
  struct Case {
    const char* args;
    int exitCode;
    const char* says;
  };
  // 70000 is above the port range, and 18446744073709551616 is one more than 64 unsigned bits
  // hold. The listen case names an address reserved for documentation, which a machine does not
  // normally have, so listening fails even with port 0.
  const Case cases[] = {
      {"--port 70000", 2, "--port: Value 70000 not in range 0 to 65535"},
      {"--port -1", 2, "--port"},
      {"--port many", 2, "--port"},
      {"--seed -1", 2, "--seed: Value -1 not in range 0 to 18446744073709551615"},
      {"--seed 18446744073709551616", 2, "--seed"},
      {"--no-such-flag", 2, "--no-such-flag"},
      {"--listen 192.0.2.1 --port 0", 2, "cannot listen on 192.0.2.1:0"},
      {"--help", 0, "--port INT:INT in [0 - 65535]=8471"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(RunToExit(c.args, output), c.exitCode) << c.args << ": " << output;
    EXPECT_THAT(output, HasSubstr(c.says)) << c.args;
    if (c.exitCode != 0) {
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.args << ": " << output;
    }
  }
}

TEST(SimProcess, APortInUseStopsTheSecondCarWithExitCode2) {
  SimProcess first(VORNIK_SIM_PATH, {"--frozen"});
  ASSERT_GT(first.Port(), 0) << first.Log();
  std::string output;
  EXPECT_EQ(RunToExit("--port " + std::to_string(first.Port()), output), 2);
  EXPECT_THAT(output, HasSubstr("the port is in use"));
  // SimProcess takes these words as the sign of a started program, so a refused one must not print
  // them.
  EXPECT_THAT(output, ::testing::Not(HasSubstr("listening on")));
  // The first car still has the port to itself.
  auto client = std::make_unique<http::CurlHttpClient>();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Get(*client, first.Url("/zelvana")).status, 200);
  }
  client.reset();
  EXPECT_EQ(first.Stop(), 0);
  const std::string log = first.Log();
  // Four requests, four lines: the refused second start left nothing in this log.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
}

}  // namespace
}  // namespace vornik::sim
