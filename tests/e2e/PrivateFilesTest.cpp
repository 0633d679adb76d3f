// The files the programs create that hold user data are for their owner alone, whatever
// the umask: each program runs here under umask 0000 in a fresh home, and every file it
// made is checked for mode 0600 and every folder for 0700 once it is there (while the
// program runs, or after it has quit for what is written at quit). A database that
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
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "support/CaseName.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A program started for one test under umask 0000, with HOME and the XDG folders inside
// `root` (none of them exists yet), `environment` added, and its standard error in
// root/stderr.
class Program {
 public:
  Program(const std::string& path, const std::vector<std::string>& args, const fs::path& root,
          const std::vector<std::pair<std::string, std::string>>& environment = {})
      : stderrPath_(root / "stderr") {
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string home = (root / "home").string();
    const std::string data = (root / "home" / "data" / "share").string();
    const std::string config = (root / "home" / "config").string();
    const std::string state = (root / "home" / "state").string();
    pid_ = fork();
    if (pid_ == 0) {
      ::umask(0);
      setenv("HOME", home.c_str(), 1);
      setenv("XDG_DATA_HOME", data.c_str(), 1);
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      setenv("XDG_STATE_HOME", state.c_str(), 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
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

  // False once the program has ended; it is then reaped and its status kept.
  bool Running() {
    if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }
  // How it ended, for a failure message.
  std::string Ended() const {
    if (pid_ > 0) return "still running";
    if (WIFSIGNALED(status_)) return "killed by signal " + std::to_string(WTERMSIG(status_));
    return "exited with " + std::to_string(WEXITSTATUS(status_));
  }
  std::string Stderr() const { return Contents(stderrPath_); }

  static std::string Contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  fs::path stderrPath_;
};

// The paths under `root` that `entry` names: the path itself when it exists, or for
// "FOLDER/*SUFFIX" every file in FOLDER whose name ends in SUFFIX (names the test cannot
// know, such as one derived from an account's id).
std::vector<fs::path> Matching(const fs::path& root, const std::string& entry) {
  std::vector<fs::path> found;
  const fs::path path = root / entry;
  const std::string leaf = path.filename().string();
  if (!leaf.starts_with("*")) {
    if (fs::exists(path)) found.push_back(path);
    return found;
  }
  std::error_code error;
  for (const auto& item : fs::directory_iterator(path.parent_path(), error)) {
    if (item.path().filename().string().ends_with(leaf.substr(1))) found.push_back(item.path());
  }
  return found;
}

// Waits until every entry names a path, or 60 s have passed, or the program has ended
// without making them all (what it wrote as it quit counts).
bool AllAppear(Program& program, const fs::path& root, const std::vector<std::string>& entries) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const bool running = program.Running();
    bool all = true;
    for (const auto& entry : entries) all = all && !Matching(root, entry).empty();
    if (all) return true;
    if (!running || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits until the file holds `text`, or 60 s have passed, or the program has ended.
bool LineAppears(Program& program, const fs::path& file, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const bool running = program.Running();
    if (Program::Contents(file).find(text) != std::string::npos) return true;
    if (!running || std::chrono::steady_clock::now() > deadline) return false;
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

// What the app does in a row's run.
enum class AppRun {
  Idle,               // headless; its script only waits
  SignIn,             // headless; accepts both notices and signs in as a new user
  SignInRemembered,   // the same with "Angemeldet bleiben" on
  SecondPageRefused,  // headless; signs in to a server that holds one object per account,
                      // makes two pages, sees the second's save refused, and quits
  Window,             // the window on SDL's invisible driver, asked to quit (SIGTERM) once it runs
};

// Accepts both notices and signs in as a person does on a first start: the acceptances
// are written to the preferences file at once. `remember` turns on "Angemeldet bleiben"
// first, so that the password is kept once the sign-in has worked.
std::string SignInScript(bool remember) {
  return std::string(
             "seconds 2.2\n"
             "toggle //agbTog\nseconds 0.5\ntap //agbPanel/accept\nseconds 0.5\n"
             "toggle //dsgvoTog\nseconds 0.5\ntap //dsgvoPanel/accept\nseconds 0.5\n") +
         (remember ? "toggle //remTog\n" : "") +
         "type //mail_Input \"modes@example.de\"\ntype //password_Input \"modes-pass1\"\n"
         "tap //loginButton\nwait-idle\ntap //loginButton\nwait-idle\ntap //loginButton\nwait-idle\n"
         "expect //feedback text \"Logged in.\"\n";
}

// Two product pages; their layouts are sent 10 s after they were made. Against a backend
// that holds one object per account the second is refused, and it is still unsent when the
// script ends and the app quits.
const char* const TwoPagesSecondRefused =
    "seconds 0.5\n"
    "tap //addPageButton\nseconds 0.5\ntype //serialInput \"SN0001\"\ntap //checkButton\n"
    "toggle //agbToggle\ntap //createButton\nseconds 1\n"
    "swipe //Page_SN0001/pageScroll left 400\nseconds 0.5\n"
    "tap //addPageButton\nseconds 0.5\ntype //serialInput \"SN0002\"\ntap //checkButton\n"
    "tap //createButton\nseconds 10\nwait-idle\n"
    "expect-log \"[SN0001: ok (created)]\"\n"
    "expect-log \"Layout SN0002 is sent again in 5 s\"\n";

// The app runs its script this long at most (unless it ends earlier); each test stops it
// as soon as it has looked.
void WriteScript(const fs::path& root, AppRun run) {
  std::ofstream script(root / "run.vs");
  if (run == AppRun::SignIn || run == AppRun::SecondPageRefused) script << SignInScript(false);
  if (run == AppRun::SignInRemembered) script << SignInScript(true);
  if (run == AppRun::SecondPageRefused) {
    script << TwoPagesSecondRefused;
    return;
  }
  for (int hour = 0; hour < 24; ++hour) script << "seconds 3600\n";
}

// A run that signs in or opens the window keeps a remembered password in the sealed file
// of the test's home, never in the keyring of a desktop session the tests run beside.
std::vector<std::string> AppArgs(const std::string& backend, const fs::path& root, AppRun run = AppRun::Idle) {
  std::vector<std::string> args{"--backend",   backend,
                                "--car-data",  "http://127.0.0.1:9",
                                "--fuel-site", "http://127.0.0.1:9",
                                "--log-file",  (root / "app.log").string()};
  if (run != AppRun::Window) args.insert(args.end(), {"--headless", "--script", (root / "run.vs").string()});
  if (run != AppRun::Idle) args.insert(args.end(), {"--credentials", "file"});
  return args;
}

std::vector<std::string> ServerArgs(std::vector<std::string> extra) {
  std::vector<std::string> args{"--listen", "127.0.0.1", "--port", "0", "--hash-limits", "minimum"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

struct FilesCase {
  std::string name;
  bool app;                          // the app, else the server
  std::string database;              // --db / --backend, "{root}" for the test's folder,
                                     // "{server}" for the URL of a vornik-server of its own
  std::vector<std::string> files;    // under the test's folder: mode 0600 ("*.json": all of them)
  std::vector<std::string> folders;  // under the test's folder: mode 0700
  AppRun run = AppRun::Idle;
};

void PrintTo(const FilesCase& c, std::ostream* out) { *out << c.name; }

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value) {
  const auto at = text.find(placeholder);
  return at == std::string::npos ? text : text.replace(at, placeholder.size(), value);
}

std::string WithRoot(const std::string& text, const fs::path& root) { return Replaced(text, "{root}", root.string()); }

const std::string DataFolder = "home/data/share/vornik";
const std::string StateFolder = "home/state/vornik";

const std::vector<FilesCase> FilesCases = {
    {"server_default_database",
     false,
     "",
     {DataFolder + "/server.sqlite", DataFolder + "/server.sqlite-wal", DataFolder + "/server.sqlite-shm"},
     {"home", "home/data", "home/data/share", DataFolder}},
    {"server_sqlite_path",
     false,
     "sqlite:{root}/server.sqlite",
     {"server.sqlite", "server.sqlite-wal", "server.sqlite-shm"},
     {}},
    {"app_default_embedded_backend",
     true,
     "embedded",
     {DataFolder + "/backend.sqlite", DataFolder + "/backend.sqlite-wal", DataFolder + "/backend.sqlite-shm",
      "app.log"},
     {"home", "home/data", "home/data/share", DataFolder}},
    {"app_embedded_backend_path",
     true,
     "embedded:{root}/app.sqlite",
     {"app.sqlite", "app.sqlite-wal", "app.sqlite-shm", "app.log"},
     {}},
    {"app_preferences_after_accepting_the_notices",
     true,
     "embedded:{root}/app.sqlite",
     {"home/config/vornik/preferences.json", "app.sqlite", "app.log"},
     {"home/config", "home/config/vornik"},
     AppRun::SignIn},
    {"app_default_debug_log",
     true,
     "embedded:{root}/app.sqlite",
     {StateFolder + "/vornik.log"},
     {"home", "home/state", StateFolder}},
    {"app_credential_files_after_a_remembered_sign_in",
     true,
     "embedded:{root}/app.sqlite",
     {DataFolder + "/credentials.key", DataFolder + "/credentials.sealed"},
     {"home/data", "home/data/share", DataFolder},
     AppRun::SignInRemembered},
    {"app_unsent_layout_kept_at_quit",
     true,
     "{server}",
     {StateFolder + "/unsent/*.json", StateFolder + "/vornik.log"},
     {"home/state", StateFolder, StateFolder + "/unsent"},
     AppRun::SecondPageRefused},
    {"app_window_placement_at_quit",
     true,
     "embedded:{root}/app.sqlite",
     {"home/config/vornik/window.json", StateFolder + "/vornik.log"},
     {"home/config", "home/config/vornik"},
     AppRun::Window},
};

// A backend that holds one object per account, for the row whose second layout is refused.
std::unique_ptr<vornik::cloud::testing::TestServerProcess> StartServerFor(const FilesCase& c, const fs::path& root) {
  if (c.database.find("{server}") == std::string::npos) return nullptr;
  return std::make_unique<vornik::cloud::testing::TestServerProcess>(
      std::vector<std::string>{"--db", "sqlite:" + (root / "server.sqlite").string(), "--hash-limits", "minimum",
                               "--max-objects-per-entity", "1"},
      (root / "server.log").string());
}

class PrivateFiles : public ::testing::TestWithParam<FilesCase> {};

TEST_P(PrivateFiles, EveryFileIsOwnerOnlyUnderAPermissiveUmask) {
  const FilesCase& c = GetParam();
  const fs::path root = FreshRoot();
  WriteScript(root, c.run);
  const auto server = StartServerFor(c, root);
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> environment;
  if (c.app) {
    const std::string backend =
        server ? Replaced(c.database, "{server}", server->BaseUrl()) : WithRoot(c.database, root);
    args = AppArgs(backend, root, c.run);
    // SDL's invisible driver counts only when it is asked for by name.
    if (c.run == AppRun::Window) environment = {{"SDL_VIDEODRIVER", "dummy"}};
  } else {
    args = ServerArgs(c.database.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{"--db", WithRoot(c.database, root)});
  }
  {
    Program program(c.app ? VORNIK_APP : VORNIK_SERVER, args, root, environment);
    if (c.run == AppRun::Window) {
      // Starting the display installs SDL's handler that makes a SIGTERM a request to
      // quit, which the frame loop answers; the credential store, which logs this line,
      // is opened after the display.
      ASSERT_TRUE(LineAppears(program, root / "app.log", "Credentials are kept in")) << program.Ended() << "\n"
                                                                                     << program.Stderr();
      program.Signal(SIGTERM);
    }
    ASSERT_TRUE(AllAppear(program, root, c.files)) << program.Ended() << "\n" << program.Stderr();
    for (const auto& entry : c.files) {
      for (const auto& file : Matching(root, entry)) {
        EXPECT_EQ(ModeOf(file), 0600u) << file << " is 0" << std::oct << ModeOf(file);
      }
    }
    for (const auto& folder : c.folders) {
      EXPECT_EQ(ModeOf(root / folder), 0700u) << folder << " is 0" << std::oct << ModeOf(root / folder);
    }
    EXPECT_EQ(program.Stderr().find("warning: the database"), std::string::npos) << program.Stderr();
  }
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Programs, PrivateFiles, ::testing::ValuesIn(FilesCases), vornik::testing::ByName{});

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
  WriteScript(root, AppRun::Idle);
  const fs::path database = root / "existing.sqlite";
  { std::ofstream empty(database); }  // SQLite takes an empty file as an empty database
  fs::permissions(database, static_cast<fs::perms>(c.mode), fs::perm_options::replace);
  const auto args =
      c.app ? AppArgs("embedded:" + database.string(), root) : ServerArgs({"--db", "sqlite:" + database.string()});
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

INSTANTIATE_TEST_SUITE_P(Programs, ExistingDatabase,
                         ::testing::Values(WarningCase{"server_world_readable", false, 0644, true},
                                           WarningCase{"server_group_readable", false, 0640, true},
                                           WarningCase{"server_owner_only", false, 0600, false},
                                           WarningCase{"app_world_readable", true, 0644, true},
                                           WarningCase{"app_owner_only", true, 0600, false}),
                         vornik::testing::ByName{});

}  // namespace
