#pragma once

// The real app run to its end in a case's own folder, for the tests of what a start or a
// command-line action says and answers. The test target defines VORNIK_APP, the app's path.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vornik::testing {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct AppOutcome {
  int exitCode = -1;
  std::string ended;  // how the app ended, for the failure messages
  std::string stderrText;
};

// The folders RunApp gives the app under `root`: its home, its runtime folder (owner only)
// and its temporary folder.
inline void MakeAppFolders(const std::filesystem::path& root) {
  for (const char* folder : {"home", "runtime", "tmp"}) std::filesystem::create_directories(root / folder);
  std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
}

// Runs the app with the arguments in the home `root`/home (folders from MakeAppFolders),
// without any display, and waits until it has ended. Every folder and bus the app could
// reach is one of this case's own or none at all, so no other test running at the same
// moment (in this run of the suite or in another one) shares a file with it.
// `environment` is set last (NAME=value each), over the case's own folders.
inline AppOutcome RunApp(const std::filesystem::path& root, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {}) {
  std::vector<std::string> words{VORNIK_APP};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::filesystem::path err = root / "stderr";
  const std::string home = (root / "home").string();
  const std::string runtime = (root / "runtime").string();
  const std::string temporary = (root / "tmp").string();
  pid_t pid = fork();
  if (pid == 0) {
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
          "XDG_CACHE_HOME", "VORNIK_LOG_FILE", "VORNIK_BACKEND", "VORNIK_ASSETS"}) {
      unsetenv(name);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TMPDIR", temporary.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (root / "no-system-bus").string()).c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-session-bus").string()).c_str(), 1);
    for (const std::string& setting : environment) {
      const auto equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    dup2(fd, STDERR_FILENO);
    dup2(null, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  AppOutcome outcome;
  if (pid < 0) {
    outcome.ended = "was not started: fork failed";
    return outcome;
  }
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != pid) {
    outcome.ended = "could not be waited for";
  } else if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
    outcome.ended = "exited with " + std::to_string(outcome.exitCode);
  } else {
    outcome.ended = "was killed by signal " + std::to_string(WTERMSIG(status));
  }
  outcome.stderrText = ReadAll(err);
  return outcome;
}

}  // namespace vornik::testing
