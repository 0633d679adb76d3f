// vornik-server's command line: every numeric flag has a range, a bad setting stops the
// program with one clear line and exit code 2, --help shows each default, and a port in
// use is a bad setting too (no sharing of a port with another process).
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

// One bad command line and the way the server must end on it.
struct SettingsCase {
  std::vector<std::string> args;
  int exitCode;
  // Only a part of the expected output: the whole range message in some cases, just the flag's
  // name in others.
  std::string says;
};

// Runs the server once for each case, with good settings around the bad one, so that the exit can
// only come from the setting under test.
TEST(ServerSettings, BadSettingsStopWithOneClearLineAndExitCode2) {
  TempDir dir;
  const std::string db = "sqlite:" + dir.File("settings.sqlite");
  // Many values sit just outside their range, such as 65536 for a port or 1025 for threads, so a
  // limit that moves by one shows up. The first --listen case is refused for lack of TLS; the
  // second allows plain HTTP to get past that check and fails on binding, with an address reserved
  // for documentation that no machine should have.
  const std::vector<SettingsCase> cases = {
      {{"--port", "65536"}, 2, "--port: Value 65536 not in range 0 to 65535"},
      {{"--port", "-1"}, 2, "--port"},
      {{"--io-threads", "0"}, 2, "--io-threads: Value 0 not in range 1 to 64"},
      {{"--threads", "-1"}, 2, "--threads: Value -1 not in range 0 to 1024"},
      {{"--threads", "1025"}, 2, "--threads"},
      {{"--read-threads", "-1"}, 2, "--read-threads: Value -1 not in range 0 to 1024"},
      {{"--read-threads", "1025"}, 2, "--read-threads"},
      {{"--max-connections", "0"}, 2, "--max-connections"},
      {{"--keep-alive-seconds", "0"}, 2, "--keep-alive-seconds"},
      {{"--header-timeout-seconds", "-5"}, 2, "--header-timeout-seconds"},
      {{"--request-timeout-seconds", "99999"}, 2, "--request-timeout-seconds"},
      {{"--db-connections", "0"}, 2, "--db-connections: Value 0 not in range 1 to 256"},
      {{"--busy-timeout-ms", "-1"}, 2, "--busy-timeout-ms"},
      {{"--busy-timeout-ms", "0"}, 2, "--busy-timeout-ms"},
      {{"--max-db-pages", "-1"}, 2, "--max-db-pages"},
      {{"--hash-running", "0"}, 2, "--hash-running"},
      {{"--hash-waiting", "-1"}, 2, "--hash-waiting"},
      {{"--session-hours", "0"}, 2, "--session-hours"},
      {{"--max-failures-per-address", "0"}, 2, "--max-failures-per-address"},
      {{"--max-failures-per-address", "-3"}, 2, "--max-failures-per-address"},
      {{"--max-failures-per-client", "0"}, 2, "--max-failures-per-client"},
      {{"--failure-window-seconds", "0"}, 2, "--failure-window-seconds"},
      {{"--max-objects-per-entity", "0"}, 2, "--max-objects-per-entity"},
      {{"--port", "many"}, 2, "--port"},
      {{"--hash-limits", "heavy"}, 2, "--hash-limits"},
      {{"--no-such-flag"}, 2, "--no-such-flag"},
      {{"--listen", "0.0.0.0"}, 2, "needs TLS"},
      {{"--listen", "192.0.2.1", "--allow-plain-http"},
       2,
       "cannot listen on 192.0.2.1:0: not an address of this machine"},
      {{"--db", "mysql://nowhere"}, 2, "--db: the database location must be sqlite:PATH"},
      {{"--db", "sqlite:"}, 2, "needs a file path"},
  };
  for (const auto& c : cases) {
    // Port 0 is a valid setting that lets the system choose a free port, so no case depends on a
    // fixed one. It is also the 0 at the end of the address in the "cannot listen on" case.
    std::vector<std::string> args{"--port", "0"};
    // The --db cases bring their own location; adding the good one as well would give the flag
    // twice. This reads the first argument, so a case must never have an empty list.
    if (c.args.front() != "--db") {
      args.insert(args.end(), {"--db", db});
    }
    // The case's arguments go last. A --port case therefore gives the flag twice, and its bad
    // value must be reported although a good 0 came before it.
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string output;
    // Names the case in failure messages by its flag and, if there is one, its value, as in
    // "--port 65536".
    const std::string label = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(RunServerToExit(args, &output), c.exitCode) << label << ": " << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << label << ": " << output;
    // Exactly one line break means one finished line: no usage text follows the message and no
    // second error is added.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << label << ": " << output;
    // The server must refuse before it announces itself, not start listening and then stop.
    EXPECT_EQ(output.find("listening on http"), std::string::npos) << label;
  }
}

// Needs no database or other setting beside --help. A changed default or range has to be changed
// here as well.
TEST(ServerSettings, HelpShowsEveryDefaultAndExits0) {
  std::string output;
  EXPECT_EQ(RunServerToExit({"--help"}, &output), 0);
  // Each piece is looked for by itself, anywhere in the output. Where a flag and its default stand
  // together, as for --port, the type, range and default are pinned as one text; where they are
  // split, the words between them are left open.
  for (const char* shown : {"--port INT:INT in [0 - 65535]=7380",
                            "--listen TEXT=127.0.0.1",
                            "--io-threads",
                            "=2",
                            "--threads INT:INT in [0 - 1024]=0",
                            "--read-threads INT:INT in [0 - 1024]=0",
                            "--max-connections",
                            "=10000",
                            "--keep-alive-seconds",
                            "=5",
                            "--header-timeout-seconds",
                            "=10",
                            "--request-timeout-seconds",
                            "=30",
                            "--db-connections",
                            "=8",
                            "--busy-timeout-ms",
                            "=5000",
                            "--hash-limits",
                            "=interactive",
                            "--hash-running",
                            "--hash-waiting",
                            "=16",
                            "--session-hours",
                            "=24",
                            "--max-failures-per-address",
                            "=5",
                            "--max-failures-per-client",
                            "=20",
                            "--failure-window-seconds",
                            "=900",
                            "--max-objects-per-entity",
                            "=100"}) {
    EXPECT_NE(output.find(shown), std::string::npos) << shown;
  }
}

// The first server stays up for the whole test, so its port is certainly taken when the second one
// asks for it.
TEST(ServerSettings, APortInUseStopsTheSecondServerWithExitCode2) {
  TempDir dir;
  // Each server has its own database file, which leaves the port as the only thing they can clash
  // over.
  TestServerProcess first({"--db", "sqlite:" + dir.File("first.sqlite"), "--hash-limits", "minimum"},
                          dir.File("first.log"));
  std::string output;
  // No --listen is given, so the second server tries the default loopback address, the one named
  // in the message expected below.
  EXPECT_EQ(
      RunServerToExit({"--db", "sqlite:" + dir.File("second.sqlite"), "--port", std::to_string(first.Port())}, &output),
      2);
  EXPECT_NE(output.find("cannot listen on 127.0.0.1:" + std::to_string(first.Port()) +
                        ": the port is in use by another program"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("listening on http"), std::string::npos) << output;
  // Every request still reaches the first server, which says "listening on" nowhere but
  // on its one line of standard output.
  for (int i = 0; i < 6; ++i) {
    // The request carries no token, so 401 is the right answer here, and it is enough to show that
    // a running server replied.
    EXPECT_EQ(PostJson(first.Port(), "/v1/leaderboard/read", "{}").status, 401);
  }
  EXPECT_EQ(first.Log().find("listening on"), std::string::npos) << first.Log();
}

}  // namespace
}  // namespace vornik::cloud::testing
