/*
 * Runs the embedded backend against a SQLite file in a fresh temporary folder for each test. Calls
 * are queued with a success and an error callback, and the replies come only while the test polls,
 * so the tests queue calls, drain the replies and then look at the outcomes. Shared flows cover
 * the ordinary use; the tests written out here cover reply order and thread, data kept across
 * instances, a database that cannot be opened, the data folder's mode and what reaches the log.
 */
#include "backend/EmbeddedBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "cloud/DataFolder.h"
#include "platform/backend/BackendFlow.h"
#include "platform/backend/BackendLogChecks.h"
#include "platform/backend/RememberedSessionFlow.h"
#include "TestSupport.h"

namespace vornik::backend::testing {
namespace {

using cloud::testing::TempDir;

// The smallest password hash limits keep each registration and sign-in in these tests cheap.
EmbeddedBackendOptions FastOptions(const std::string& path) {
  EmbeddedBackendOptions options;
  options.databasePath = path;
  options.settings.hashLimits = cloud::PasswordHashLimits::Minimum();
  return options;
}

TEST(EmbeddedBackend, AppFlowWithRepliesOnlyInPoll) {
  TempDir dir;
  EmbeddedBackend backend(FastOptions(dir.File("embedded.sqlite")));
  RunAppFlow(backend);
}

TEST(EmbeddedBackend, ChangesAndHistoryFlow) {
  TempDir dir;
  EmbeddedBackend backend(FastOptions(dir.File("embedded.sqlite")));
  RunChangesAndHistoryFlow(backend);
}

TEST(EmbeddedBackend, RememberedSessionFlow) {
  TempDir dir;
  // The flow gets a factory instead of a backend. Each call builds a new instance over the same
  // file, and the folder outlives them all, so what one instance stored is there for the next.
  RunRememberedSessionFlow([&] { return std::make_unique<EmbeddedBackend>(FastOptions(dir.File("embedded.sqlite"))); });
}

TEST(EmbeddedBackend, RepliesArriveOnThePollingThreadInCallOrder) {
  TempDir dir;
  EmbeddedBackend backend(FastOptions(dir.File("embedded.sqlite")));
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 5; ++i) {
    // i is captured by value because the callback runs long after the loop has moved on; order and
    // threads are captured by reference and are touched only while this thread polls.
    backend.Register({"order" + std::to_string(i) + "@example.org", "1234567", false},
                     [&, i] {
                       order.push_back(i);
                       threads.push_back(std::this_thread::get_id());
                     },
                     {});
  }
  // However long the work takes, nothing is delivered until Poll runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(order.empty());
  // All five calls still count as pending after the sleep, as a call is pending until its reply is
  // delivered, not just until its work is done.
  EXPECT_EQ(backend.Pending(), 5u);
  ASSERT_TRUE(DrainReplies(backend));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (const auto& id : threads) {
    EXPECT_EQ(id, std::this_thread::get_id());
  }
}

TEST(EmbeddedBackend, NeedsSignInAndKeepsDataAcrossInstances) {
  TempDir dir;
  const std::string path = dir.File("embedded.sqlite");
  // Declared outside the block so that the key from the first instance can be compared with the
  // one the second instance gives.
  EntityKey key;
  {
    EmbeddedBackend backend(FastOptions(path));
    Outcome<StoreResult> early;
    // Queued before any sign-in, so it must be refused with 401 even though later calls in the
    // same queue do sign in.
    backend.StoreObjects({"someone", "account"}, {{"A", "{}", false}}, early.OnSuccess(), early.OnError());
    Outcome<Done> registered;
    backend.Register({"keep@example.org", "1234567", false}, registered.OnSuccess(), registered.OnError());
    Outcome<EntityKey> signedIn;
    backend.SignIn("keep@example.org", "1234567", signedIn.OnSuccess(), signedIn.OnError());
    ASSERT_TRUE(DrainReplies(backend));
    ASSERT_TRUE(early.failed);
    EXPECT_EQ(early.error.kind, BackendError::Kind::Service);
    EXPECT_EQ(early.error.status, 401);
    ASSERT_TRUE(signedIn.succeeded);
    key = signedIn.value;
    // Queued just before the client goes away: still written.
    backend.StoreObjects(key, {{"LAST", "[1]", false}}, {}, {});
  }
  EmbeddedBackend again(FastOptions(path));
  Outcome<EntityKey> signedIn;
  // The address differs in case from the registered one, yet must lead to the same account and so
  // to the same key.
  again.SignIn("KEEP@example.org", "1234567", signedIn.OnSuccess(), signedIn.OnError());
  Outcome<ObjectList> read;
  // Queued before the sign-in has been answered; it succeeds because the calls are carried out in
  // the order they were made.
  again.ReadObjects(key, read.OnSuccess(), read.OnError());
  ASSERT_TRUE(DrainReplies(again));
  ASSERT_TRUE(signedIn.succeeded);
  EXPECT_EQ(signedIn.value, key);
  ASSERT_TRUE(read.succeeded) << read.error.ToString();
  // Exactly one object: the last store reached the file, and nothing of the refused early one
  // shows up under this key.
  ASSERT_EQ(read.value.size(), 1u);
  EXPECT_EQ(read.value[0].name, "LAST");
}

TEST(EmbeddedBackend, UnopenableDatabaseAnswersEveryCallWithAnError) {
  TempDir dir;
  // SQLite creates a missing file but not missing folders, so this path cannot be opened. The
  // constructor still returns, and the failure comes as a 503 reply to the call.
  EmbeddedBackend backend(FastOptions(dir.File("missing/folder/embedded.sqlite")));
  Outcome<EntityKey> signedIn;
  backend.SignIn("x@example.org", "1234567", signedIn.OnSuccess(), signedIn.OnError());
  ASSERT_TRUE(DrainReplies(backend));
  ASSERT_TRUE(signedIn.failed);
  EXPECT_EQ(signedIn.error.status, 503);
  EXPECT_EQ(signedIn.error.kind, BackendError::Kind::Service);
}

TEST(EmbeddedBackend, DefaultDatabaseLivesInTheUserDataFolder) {
  TempDir dir;
  ASSERT_EQ(setenv("XDG_DATA_HOME", dir.Path().c_str(), 1), 0);
  // A failure becomes an empty string here, which fails the comparison instead of ending the test
  // run.
  EXPECT_EQ(EmbeddedBackend::DefaultDatabasePath().ValueOr(""), dir.File("vornik/backend.sqlite"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "vornik"));
}

// The data folder is made owner-only; one that is there keeps the mode its owner gave it,
// and a warning says so when others may read the accounts in it.
TEST(EmbeddedBackend, DataFolderKeepsTheModeOfOneThatExists) {
  struct Case {
    const char* name;
    int existingMode;  // -1: no folder yet
    unsigned modeAfter;
    bool warned;
  };
  const Case cases[] = {
      {"made", -1, 0700, false},
      {"private", 0700, 0700, false},
      {"readable by the group", 0750, 0750, true},
      {"readable by all", 0755, 0755, true},
      {"only searchable by others", 0711, 0711, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::filesystem::path folder = dir.Path() / "vornik";
    if (c.existingMode >= 0) {
      std::filesystem::create_directory(folder);
      // Set explicitly because the mode create_directory gives depends on the umask, which would
      // make the cases differ between machines.
      std::filesystem::permissions(folder, static_cast<std::filesystem::perms>(c.existingMode),
                                   std::filesystem::perm_options::replace);
    }
    std::vector<std::string> lines;
    ASSERT_EQ(setenv("XDG_DATA_HOME", dir.Path().c_str(), 1), 0);
    EXPECT_EQ(cloud::UserDataFolder([&lines](std::string_view line) { lines.emplace_back(line); }).ValueOr(""),
              folder.string());
    unsetenv("XDG_DATA_HOME");
    const auto mode = static_cast<unsigned>(std::filesystem::status(folder).permissions());
    EXPECT_EQ(mode, c.modeAfter) << c.name << ": 0" << std::oct << mode;
    // Must be an ASSERT: lines[0] below would be out of range if the expected warning were absent.
    // Mode 0711 expects none, since others may pass through the folder but not list it.
    ASSERT_EQ(lines.size(), c.warned ? 1u : 0u) << c.name;
    if (c.warned) {
      EXPECT_NE(lines[0].find("warning: the data folder " + folder.string() + " can be read by other users"),
                std::string::npos)
          << lines[0];
    }
  }
}

TEST(BackendLogs, NoSecretsInTheAppsLogFileWithTheEmbeddedBackend) {
  TempDir dir;
  const std::string logPath = dir.File("app.log");
  const Log::SinkId sink = AddFileSink(logPath).ValueOr(-1);
  ASSERT_GE(sink, 0);
  {
    EmbeddedBackendOptions options;
    options.databasePath = dir.File("embedded.sqlite");
    options.settings.hashLimits = cloud::PasswordHashLimits::Minimum();
    EmbeddedBackend backend(options);
    RunCallsThatFail(backend);
  }
  Log::RemoveSink(sink);
  const std::string log = Contents(logPath);
  // Shows that the failing calls really were logged; without it, an empty file would pass the
  // check for secrets.
  EXPECT_NE(log.find("Error On Load Data service error 409 account_exists"), std::string::npos) << log;
  ExpectNoSecrets(log, "the app's log file");
}

}  // namespace
}  // namespace vornik::backend::testing
