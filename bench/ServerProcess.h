#pragma once

// A server program for the load benchmarks: started on a loopback port it picks itself
// (--listen 127.0.0.1 --port 0 after the given flags), its standard error into a log file,
// its port read from the "listening on …:PORT" line it writes first on standard output;
// stopped with SIGTERM. Its CPU time and memory come from /proc.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornik::bench {

// Whether a server's log starts empty or continues one of an earlier server.
enum class ServerLog { Fresh, Appended };

class ServerProcess {
 public:
  ServerProcess(const std::string& program, std::vector<std::string> args, const std::filesystem::path& log,
                ServerLog mode = ServerLog::Fresh) {
    args.insert(args.begin(), program);
    args.insert(args.end(), {"--listen", "127.0.0.1", "--port", "0"});
    std::vector<char*> argv;
    for (auto& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) {
      throw std::runtime_error("pipe");
    }
    const int logFlags = O_WRONLY | O_CREAT | (mode == ServerLog::Fresh ? O_TRUNC : O_APPEND);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int err = open(log.c_str(), logFlags, 0600);
      dup2(err, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
      line.push_back(c);
    }
    close(out[0]);
    port_ = line.find("listening on") == std::string::npos ? 0 : std::atoi(line.c_str() + line.rfind(':') + 1);
    if (port_ <= 0) {
      throw std::runtime_error(program + " did not start: " + line);
    }
  }
  ~ServerProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }

  // User plus system CPU time the process has used so far, in seconds.
  double CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
      if (index >= 14) {
        ticks += std::atof(field.c_str());
      }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // A memory field of /proc/PID/status ("VmRSS:", "VmHWM:"), in KiB; 0 when missing.
  long StatusKib(const std::string& name) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(name, 0) == 0) {
        return std::atol(line.c_str() + name.size());
      }
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace vornik::bench
