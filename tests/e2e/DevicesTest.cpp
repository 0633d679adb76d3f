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
    server = std::make_unique<vornik::cloud::testing::TestServerProcess>(
        std::vector<std::string>{"--db", "sqlite:" + (root / "server.sqlite").string(), "--hash-limits", "minimum"},
        (root / "server.log").string());
  }
  void TearDown() override {
    server.reset();
    fs::remove_all(root);
  }

  // Runs the script on the device ("A" or "B"); the device's folders stay for its next run.
  void Run(const std::string& device, const std::string& script) {
    const std::string command = "VORNIK_E2E_HOME=" + (root / device).string() +
                                " VORNIK_E2E_BACKEND=http://127.0.0.1:" + std::to_string(server->Port()) +
                                " bash " + VORNIK_E2E_RUNNER + " " + VORNIK_APP + " " + VORNIK_SIM + " " +
                                VORNIK_E2E_DIR + "/devices/" + script + " 2>>" + (root / "runs.log").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << device << " " << script << "\n" << Contents(root / "runs.log");
  }
  bool KeptUnsent(const std::string& device) const {
    const fs::path folder = root / device / "state/vornik/unsent";
    return fs::exists(folder) && !fs::is_empty(folder);
  }

  fs::path root;
  std::unique_ptr<vornik::cloud::testing::TestServerProcess> server;
};

// Device B edits the page it loaded, device A edits it too and stores first: B sees the
// notice at its next sign-in, and each choice ends with the layout it names, on both.
TEST_F(TwoDevicesOnOneServer, TheSecondToStoreSeesTheNoticeAndEitherChoiceHolds) {
  struct Case {
    const char* script;  // device B's choice
    const char* check;   // device A's next start then finds this
  };
  for (const Case& c : {Case{"sees-changed-keeps-mine.vs", "check-five.vs"},
                        Case{"sees-changed-takes-other.vs", "check-four.vs"}}) {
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

}  // namespace
