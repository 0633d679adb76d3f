// `vornik-server backup`: a copy of a live SQLite database taken while writes go on, and
// the check that tells a good copy from a bad one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Accounts that store one new object after another, each named by its number, and keep
// the names the server acknowledged.
class WriteLoad {
 public:
  // Signs up every account before the first thread starts, so sessions_ and the outer
  // acknowledged_ vector have their final size by the time writers index into them.
  WriteLoad(int port, int accounts) : port_(port) {
    for (int i = 0; i < accounts; ++i) {
      sessions_.push_back(SignUpOnWire(port, "writer" + std::to_string(i) + "@example.org"));
    }
    acknowledged_.resize(sessions_.size());
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
      threads_.emplace_back([this, i] { Write(i); });
    }
  }
  // Joins the writers on an early exit from a test too; destroying a std::thread that is still
  // joinable would end the process.
  ~WriteLoad() { Stop(); }

  // Returns once each writer has finished the request it was in, so no store is under way
  // afterwards. A second call, such as the destructor's after a test's own, finds no joinable
  // thread and does nothing.
  void Stop() {
    stop_ = true;
    for (auto& thread : threads_) {
      if (thread.joinable()) {
        thread.join();
      }
    }
  }
  std::size_t Count() const { return count_; }
  // The acknowledged names of each account so far.
  std::vector<std::vector<std::string>> Acknowledged() {
    // The copy is made under the lock because a writer's push_back may move the very vector being
    // read.
    std::lock_guard lock(mutex_);
    return acknowledged_;
  }
  const std::vector<WireSession>& Sessions() const { return sessions_; }

 private:
  // Runs on one thread per account. The number goes up whatever the answer, so no name is sent
  // twice: if o3 is refused, it is never recorded and the next store is o4.
  void Write(std::size_t account) {
    for (int n = 0; !stop_; ++n) {
      const std::string name = "o" + std::to_string(n);
      const std::string data = "{\"n\":" + std::to_string(n) + "}";
      const auto answer =
          PostJson(port_, "/v1/objects/store", StoreOneBody(sessions_[account].entity, name, data).dump(),
                   sessions_[account].token);
      if (answer.status == 200) {
        std::lock_guard lock(mutex_);
        acknowledged_[account].push_back(name);
        // Counted after the name is recorded, so Count(), which takes no lock, never runs ahead of
        // the lists: a caller that sees 100 finds at least 100 names in a later Acknowledged().
        ++count_;
      }
    }
  }

  const int port_;
  std::vector<WireSession> sessions_;
  std::mutex mutex_;
  std::vector<std::vector<std::string>> acknowledged_;
  std::atomic<std::size_t> count_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Polls every 5 ms and asks once more after the loop, so a state reached during the last sleep
// still counts. The state is evaluated again even after success, so it must bear repeated calls.
bool WaitFor(const std::function<bool()>& state, std::chrono::seconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!state() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(5ms);
  }
  return state();
}

TEST(ServerBackup, ACopyTakenUnderWriteLoadPassesTheCheckOpensAndHoldsEveryAcknowledgedStore) {
  TempDir dir;
  const std::string database = dir.File("live.sqlite");
  // The writers add objects without end, so the limit per entity is set far above what they can
  // reach here.
  const std::vector<std::string> args{"--db",    "sqlite:" + database,       "--hash-limits",
                                      "minimum", "--max-objects-per-entity", "1000000"};
  // Held by pointer so that it can be stopped before the copy is opened, while the load's sessions
  // live on. Declared before the load, it also outlives the writers if an assertion leaves the
  // test early.
  auto server = std::make_unique<TestServerProcess>(args, dir.File("log"));
  WriteLoad load(server->Port(), 4);
  ASSERT_TRUE(WaitFor([&] { return load.Count() >= 100; })) << "only " << load.Count() << " stores";
  // Taken before the backup starts: these names must be in the copy, while stores acknowledged
  // during the backup may or may not be.
  const auto before = load.Acknowledged();
  const std::size_t countBefore = load.Count();
  const std::string copy = dir.File("backups/copy.sqlite");
  std::filesystem::create_directories(dir.File("backups"));
  std::string output;
  ASSERT_EQ(RunServerToExit({"backup", "--db", "sqlite:" + database, "--to", copy}, &output), 0) << output;
  EXPECT_NE(output.find("backup written: " + copy), std::string::npos) << output;
  // Counted from before the backup: with 130 stores then, the load must reach 180, which it cannot
  // if the backup leaves the writers blocked.
  ASSERT_TRUE(WaitFor([&] { return load.Count() >= countBefore + 50; })) << "the writes stopped";
  load.Stop();

  struct stat info {};
  ASSERT_EQ(stat(copy.c_str(), &info), 0);
  // The mask drops the file type bits, so a regular file's 0100600 compares as 0600: only the
  // owner may read the accounts and sessions inside.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The copy has a directory to itself, so any temporary or journal file left by the backup shows
  // up here.
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("backups"))) {
    EXPECT_EQ(entry.path().string(), copy) << "left beside the copy";
  }
  ASSERT_EQ(RunServerToExit({"backup", "--check", copy}, &output), 0) << output;
  EXPECT_NE(output.find("integrity ok, schema version"), std::string::npos) << output;

  // The copy opens as a database of its own, with the sessions, and holds every store
  // acknowledged before the backup began.
  server.reset();
  TestServerProcess restored({"--db", "sqlite:" + copy, "--hash-limits", "minimum"}, dir.File("restored.log"));
  for (std::size_t i = 0; i < load.Sessions().size(); ++i) {
    const auto& session = load.Sessions()[i];
    // The token was issued by the live server, so a 200 shows that the session came over with the
    // copy.
    const auto read =
        PostJson(restored.Port(), "/v1/objects/read", json{{"entity", session.entity}}.dump(), session.token);
    ASSERT_EQ(read.status, 200) << read.body.dump();
    std::set<std::string> names;
    for (const auto& object : read.body["objects"]) {
      names.insert(object["name"].get<std::string>());
    }
    for (const auto& name : before[i]) {
      EXPECT_EQ(names.count(name), 1u) << "account " << i << " lost " << name << " acknowledged before the backup";
    }
  }
}

// Changes only the version number in the database header, leaving the tables alone. A failed
// assertion returns from this helper, not from the test that called it.
void SetSchemaVersion(const std::string& file, int version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

TEST(ServerBackup, TheCheckRefusesWhatCannotBeRestoredAndTheCommandItsBadUsage) {
  TempDir dir;
  const std::string database = dir.File("live.sqlite");
  {
    // The block ends the server before the backup, so this copy is taken from a database at rest.
    TestServerProcess server({"--db", "sqlite:" + database, "--hash-limits", "minimum"}, dir.File("log"));
    SignUpOnWire(server.Port(), "check@example.org");
  }
  std::string output;
  const std::string good = dir.File("good.sqlite");
  ASSERT_EQ(RunServerToExit({"backup", "--db", "sqlite:" + database, "--to", good}, &output), 0) << output;
  const auto bytes = [&] {
    std::ifstream in(good, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  // The temporary stream is closed at the end of its statement, so the content is on file before
  // the path is handed to a case.
  const auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream(dir.File(name), std::ios::binary) << content;
    return dir.File(name);
  };
  std::string damaged = bytes;
  // Covers bytes 4096 to 12287. The first page keeps its valid header, so the file still looks
  // like SQLite and the damage shows only when later pages are read.
  for (std::size_t i = 4096; i < 3 * 4096 && i < damaged.size(); ++i) {
    damaged[i] = static_cast<char>(0xA5);  // the second and third pages (tables') scrambled
  }
  const std::string newer = write("newer.sqlite", bytes);
  SetSchemaVersion(newer, 999);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    // 1 when a file or database is refused, 2 when the command line itself is wrong or names a
    // database this command does not copy.
    int exit;
    std::string says;
  };
  // The bad files are written while this list is built, before any command runs. SQLite itself
  // accepts a file of zero length as an empty database, so that case depends on a check for the
  // server's own schema.
  const std::vector<Case> cases = {
      {"text file", {"backup", "--check", write("notes.txt", "not a database\n")}, 1, "not a database"},
      {"empty file", {"backup", "--check", write("empty.sqlite", "")}, 1, "not a vornik-server database"},
      {"cut short", {"backup", "--check", write("short.sqlite", bytes.substr(0, bytes.size() / 2))}, 1, ""},
      {"scrambled page", {"backup", "--check", write("damaged.sqlite", damaged)}, 1, ""},
      {"newer schema", {"backup", "--check", newer}, 1, "newer than this build"},
      {"no such file", {"backup", "--check", dir.File("nothing.sqlite")}, 1, "there is no file"},
      {"postgres", {"backup", "--db", "postgresql://vornik@db/vornik", "--to", dir.File("x")}, 2, "pg_dump"},
      {"no target", {"backup", "--db", "sqlite:" + database}, 2, "--to FILE"},
      {"no source",
       {"backup", "--db", "sqlite:" + dir.File("missing.sqlite"), "--to", dir.File("y")},
       1,
       "there is no database"},
      {"onto itself", {"backup", "--db", "sqlite:" + database, "--to", database}, 1, "own file"},
      {"unknown flag", {"backup", "--db", "sqlite:" + database, "--to", dir.File("z"), "--fast"}, 2, "--fast"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunServerToExit(c.args, &output), c.exit) << c.name << ": " << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.name << ": " << output;
    // Exactly one newline means the refusal is a single line, without a usage text or a second
    // message after it.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name << ": one line, not " << output;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("y")));
  // The failed copies left nothing behind, and the live database is still whole.
  ASSERT_EQ(RunServerToExit({"backup", "--check", database}, &output), 0) << output;
}

}  // namespace
}  // namespace vornik::cloud::testing
