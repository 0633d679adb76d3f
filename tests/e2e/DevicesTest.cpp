// Two devices of one user: real app processes, each with folders of its own (its own
// state folder, where a change left unsent at quit waits), on one real vornik-server.
// Each run is one headless script (tests/e2e/devices/*.vs); a device's change made just
// before it quits reaches the server at its next sign-in, based on the version it was
// made on, so the runs meet as two devices do: one of them finds the page moved on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TwoDevicesOnOneServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root = fs::temp_directory_path() / ("vornik-devices-" + std::to_string(random()));
    fs::create_directories(root / "A");
    fs::create_directories(root / "B");
    server = StartServer("sqlite:" + (root / "server.sqlite").string(), "server.log");
  }
  void TearDown() override {
    serverOfB.reset();
    server.reset();
    fs::remove_all(root);
  }

  std::unique_ptr<vornik::cloud::testing::TestServerProcess> StartServer(const std::string& database,
                                                                         const std::string& log) const {
    return std::make_unique<vornik::cloud::testing::TestServerProcess>(
        std::vector<std::string>{"--db", database, "--hash-limits", "minimum"}, (root / log).string());
  }

  // Runs the script on the device ("A" or "B"); the device's folders stay for its next run.
  void Run(const std::string& device, const std::string& script) {
    const std::string command = "VORNIK_E2E_HOME=" + (root / device).string() +
                                " VORNIK_E2E_BACKEND=http://127.0.0.1:" + std::to_string(PortOf(device)) + " bash " +
                                VORNIK_E2E_RUNNER + " " + VORNIK_APP + " " + VORNIK_SIM + " " + VORNIK_E2E_DIR +
                                "/devices/" + script + " 2>>" + (root / "runs.log").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << device << " " << script << "\n" << Contents(root / "runs.log");
  }
  // Device B talks to an instance of its own when the test starts one.
  int PortOf(const std::string& device) const {
    return device == "B" && serverOfB ? serverOfB->Port() : server->Port();
  }
  bool KeptUnsent(const std::string& device) const {
    const fs::path folder = root / device / "state/vornik/unsent";
    return fs::exists(folder) && !fs::is_empty(folder);
  }

  fs::path root;
  std::unique_ptr<vornik::cloud::testing::TestServerProcess> server;
  std::unique_ptr<vornik::cloud::testing::TestServerProcess> serverOfB;
};

// Device B edits the page it loaded, device A edits it too and stores first: B sees the
// notice at its next sign-in, and each choice ends with the layout it names, on both.
TEST_F(TwoDevicesOnOneServer, TheSecondToStoreSeesTheNoticeAndEitherChoiceHolds) {
  struct Case {
    const char* script;  // device B's choice
    const char* check;   // device A's next start then finds this
  };
  for (const Case& c :
       {Case{"sees-changed-keeps-mine.vs", "check-five.vs"}, Case{"sees-changed-takes-other.vs", "check-four.vs"}}) {
    SCOPED_TRACE(c.script);
    TearDown();
    SetUp();
    Run("A", "create.vs");
    Run("B", "first-start-remove-one.vs");
    EXPECT_TRUE(KeptUnsent("B"));
    Run("A", "remove-two-and-save.vs");
    Run("B", c.script);
    EXPECT_FALSE(KeptUnsent("B")) << "nothing left unsent once the user chose";
    Run("A", c.check);
  }
}

// Device B deletes the page while device A has an edit of it unsent: A sees the deleted
// notice at its next sign-in, and "Behalten" makes the page anew.
TEST_F(TwoDevicesOnOneServer, AnEditOfAPageDeletedOnTheOtherDeviceShowsTheDeletedNotice) {
  Run("A", "create.vs");
  Run("A", "next-start-remove-one.vs");
  EXPECT_TRUE(KeptUnsent("A"));
  Run("B", "delete-page.vs");
  Run("A", "sees-deleted-keeps.vs");
  Run("A", "check-five.vs");
}

// The same meeting with each device on its own vornik-server instance, both on one
// PostgreSQL database: the conflict is seen all the same.
TEST_F(TwoDevicesOnOneServer, EachDeviceOnItsOwnInstanceOfOnePostgresSeesTheConflict) {
  ASSERT_POSTGRES_STARTED();
  vornik::cloud::testing::PostgresTestDatabase database;
  server = StartServer(database.Url(), "first.log");
  serverOfB = StartServer(database.Url(), "second.log");
  Run("A", "create.vs");
  Run("B", "first-start-remove-one.vs");
  Run("A", "remove-two-and-save.vs");
  Run("B", "sees-changed-keeps-mine.vs");
  Run("A", "check-five.vs");
  serverOfB.reset();
  server.reset();
}

}  // namespace
