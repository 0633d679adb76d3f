// The files the programs create that hold user data are for their owner alone, whatever
// the umask: each program runs here under umask 0000 in a fresh home, and every file it
// made is checked for mode 0600 and every folder for 0700 while it runs. A database that
// others could already read is left as it is, with one warning line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A program started for one test under umask 0000, with HOME and the XDG folders inside
// `root` (none of them exists yet) and its standard error in root/stderr.
class Program {
 public:
  Program(const std::string& path, const std::vector<std::string>& args, const fs::path& root)
      : stderrPath_(root / "stderr") {
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string home = (root / "home").string();
    const std::string data = (root / "home" / "data" / "share").string();
    const std::string config = (root / "home" / "config").string();
    pid_ = fork();
    if (pid_ == 0) {
      ::umask(0);
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DATA_HOME", data.c_str(), 1);
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      const int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int null = open("/dev/null", O_WRONLY);
      dup2(err, STDERR_FILENO);
      dup2(null, STDOUT_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Running() {
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
  }
  std::string Stderr() const {
    std::ifstream in(stderrPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  pid_t pid_ = -1;
  fs::path stderrPath_;
};

// Waits until every path exists, or 30 s have passed, or the program has ended.
bool AllAppear(Program& program, const fs::path& root, const std::vector<std::string>& paths) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    bool all = true;
    for (const auto& path : paths) all = all && fs::exists(root / path);
    if (all) return true;
    if (!program.Running() || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 01000000;
  return info.st_mode & 07777;
}

fs::path FreshRoot() {
  std::random_device random;
  fs::path root = fs::temp_directory_path() / ("vornik-modes-" + std::to_string(random()));
  fs::create_directories(root);
  return root;
}

// Accepts both notices and signs in as a person does on a first start: the acceptances
// are written to the preferences file at once.
const char* const kSignIn =
    "seconds 2.2\n"
    "toggle //agbTog\nseconds 0.5\ntap //agbPanel/accept\nseconds 0.5\n"
    "toggle //dsgvoTog\nseconds 0.5\ntap //dsgvoPanel/accept\nseconds 0.5\n"
    "type //mail_Input \"modes@example.de\"\ntype //password_Input \"modes-pass1\"\n"
    "tap //loginButton\nwait-idle\ntap //loginButton\nwait-idle\ntap //loginButton\nwait-idle\n";

// The app runs its script this long at most; each test stops it as soon as it has looked.
void WriteIdleScript(const fs::path& root, bool signIn) {
  std::ofstream script(root / "idle.vs");
  if (signIn) script << kSignIn;
  for (int hour = 0; hour < 24; ++hour) script << "seconds 3600\n";
}

std::vector<std::string> AppArgs(const std::string& backend, const fs::path& root) {
  return {"--headless", "--backend", backend, "--car-data", "http://127.0.0.1:9", "--fuel-site",
          "http://127.0.0.1:9", "--script", (root / "idle.vs").string(), "--log-file", (root / "app.log").string()};
}

std::vector<std::string> ServerArgs(std::vector<std::string> extra) {
  std::vector<std::string> args{"--listen", "127.0.0.1", "--port", "0", "--hash-limits", "minimum"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

struct FilesCase {
  std::string name;
  bool app;                          // the app, else the server
  std::string database;              // --db / --backend, "{root}" for the test's folder
  std::vector<std::string> files;    // under the test's folder: mode 0600
  std::vector<std::string> folders;  // under the test's folder: mode 0700
  bool signIn = false;               // the app's script accepts the notices and signs in first
};

void PrintTo(const FilesCase& c, std::ostream* out) { *out << c.name; }

std::string WithRoot(std::string text, const fs::path& root) {
  const auto at = text.find("{root}");
  return at == std::string::npos ? text : text.replace(at, 6, root.string());
}

std::string CaseName(const ::testing::TestParamInfo<FilesCase>& info) { return info.param.name; }

const std::string kDataFolder = "home/data/share/vornik";

const std::vector<FilesCase> kFilesCases = {
    {"server_default_database", false, "",
     {kDataFolder + "/server.sqlite", kDataFolder + "/server.sqlite-wal", kDataFolder + "/server.sqlite-shm"},
     {"home", "home/data", "home/data/share", kDataFolder}},
    {"server_sqlite_path", false, "sqlite:{root}/server.sqlite",
     {"server.sqlite", "server.sqlite-wal", "server.sqlite-shm"},
     {}},
    {"app_default_embedded_backend", true, "embedded",
     {kDataFolder + "/backend.sqlite", kDataFolder + "/backend.sqlite-wal", kDataFolder + "/backend.sqlite-shm",
      "app.log"},
     {"home", "home/data", "home/data/share", kDataFolder}},
    {"app_embedded_backend_path", true, "embedded:{root}/app.sqlite",
     {"app.sqlite", "app.sqlite-wal", "app.sqlite-shm", "app.log"},
     {}},
    {"app_preferences_after_accepting_the_notices", true, "embedded:{root}/app.sqlite",
     {"home/config/vornik/preferences.json", "app.sqlite", "app.log"},
     {"home/config", "home/config/vornik"},
     true},
};

class PrivateFiles : public ::testing::TestWithParam<FilesCase> {};

TEST_P(PrivateFiles, EveryFileIsOwnerOnlyUnderAPermissiveUmask) {
  const FilesCase& c = GetParam();
  const fs::path root = FreshRoot();
  WriteIdleScript(root, c.signIn);
  std::vector<std::string> args;
  if (c.app) {
    args = AppArgs(WithRoot(c.database, root), root);
    if (c.signIn) args.insert(args.end(), {"--credentials", "file"});
  } else {
    args = ServerArgs(c.database.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{"--db", WithRoot(c.database, root)});
  }
  {
    Program program(c.app ? VORNIK_APP : VORNIK_SERVER, args, root);
    ASSERT_TRUE(AllAppear(program, root, c.files)) << program.Stderr();
    for (const auto& file : c.files) {
      EXPECT_EQ(ModeOf(root / file), 0600u) << file << " is 0" << std::oct << ModeOf(root / file);
    }
    for (const auto& folder : c.folders) {
      EXPECT_EQ(ModeOf(root / folder), 0700u) << folder << " is 0" << std::oct << ModeOf(root / folder);
    }
    EXPECT_EQ(program.Stderr().find("warning: the database"), std::string::npos) << program.Stderr();
  }
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Programs, PrivateFiles, ::testing::ValuesIn(kFilesCases), CaseName);

struct WarningCase {
  std::string name;
  bool app;
  unsigned mode;  // of the database file that is there before the program starts
  bool warned;
};

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class ExistingDatabase : public ::testing::TestWithParam<WarningCase> {};

TEST_P(ExistingDatabase, OneWarningWhenOthersCanReadItAndTheModeStays) {
  const WarningCase& c = GetParam();
  const fs::path root = FreshRoot();
  WriteIdleScript(root, false);
  const fs::path database = root / "existing.sqlite";
  std::ofstream{database};  // SQLite takes an empty file as an empty database
  fs::permissions(database, static_cast<fs::perms>(c.mode), fs::perm_options::replace);
  const auto args = c.app ? AppArgs("embedded:" + database.string(), root)
                          : ServerArgs({"--db", "sqlite:" + database.string()});
  {
    Program program(c.app ? VORNIK_APP : VORNIK_SERVER, args, root);
    ASSERT_TRUE(AllAppear(program, root, {"existing.sqlite-wal", "existing.sqlite-shm"})) << program.Stderr();
    // The -wal and -shm files are made after the database's check.
    const std::string output = program.Stderr();
    const std::string warning = "warning: the database " + database.string() + " can be read by other users";
    std::size_t count = 0;
    for (auto at = output.find(warning); at != std::string::npos; at = output.find(warning, at + 1)) ++count;
    EXPECT_EQ(count, c.warned ? 1u : 0u) << output;
    EXPECT_EQ(ModeOf(database), c.mode);
  }
  fs::remove_all(root);
}

std::string WarningName(const ::testing::TestParamInfo<WarningCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Programs, ExistingDatabase,
                         ::testing::Values(WarningCase{"server_world_readable", false, 0644, true},
                                           WarningCase{"server_group_readable", false, 0640, true},
                                           WarningCase{"server_owner_only", false, 0600, false},
                                           WarningCase{"app_world_readable", true, 0644, true},
                                           WarningCase{"app_owner_only", true, 0600, false}),
                         WarningName);

}  // namespace
