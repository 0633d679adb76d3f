// The systemd unit that `cmake --install` puts beside the programs: systemd's own tools
// accept it and rate its sandbox. Skipped where systemd's tools are not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

// Runs a shell command; its exit code and what it wrote on both streams.
int Shell(const std::string& command, std::string& output) {
  // popen hands over standard output alone, so the redirect is what brings error text into
  // `output` as well.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return -1;
  }
  output.clear();
  char buffer[1024];
  // Reads to the end before pclose, so the child can't stall on a full pipe; a line over 1023
  // characters arrives in pieces that join up again.
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    output += buffer;
  }
  const int status = pclose(pipe);
  // pclose returns a wait status, not an exit code; a command ended by a signal gives -1, which
  // callers treat as failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServiceUnit, TheInstalledUnitIsAcceptedAndItsSandboxRatedOk) {
  std::string output;
  if (Shell("command -v systemd-analyze", output) != 0) {
    GTEST_SKIP() << "systemd-analyze is not installed (Debian's systemd package); the unit is not checked";
  }
  TempDir prefix;
  ASSERT_EQ(Shell(std::string("'") + VORNIK_CMAKE_COMMAND + "' --install '" + VORNIK_BINARY_DIR + "' --prefix '" +
                      prefix.Path().string() + "' --component server",
                  output),
            0)
      << output;
  const auto unit = prefix.Path() / "lib/systemd/system/vornik-server.service";
  ASSERT_TRUE(std::filesystem::exists(unit)) << output;
  const auto program = prefix.Path() / "bin/vornik-server";
  ASSERT_TRUE(std::filesystem::exists(program)) << "the program is installed with its unit:\n" << output;
  std::ifstream in(unit);
  std::stringstream text;
  text << in.rdbuf();
  // The newline ties the match to the start of a line, and the space after the path rules out a
  // longer program name.
  EXPECT_NE(text.str().find("\nExecStart=" + program.string() + " "), std::string::npos) << text.str();

  ASSERT_EQ(Shell("systemd-analyze verify '" + unit.string() + "'", output), 0) << output;
  // verify can exit with 0 and still print warnings, so the output has to be empty too.
  EXPECT_EQ(output, "") << "systemd-analyze verify has remarks";
  ASSERT_EQ(Shell("systemd-analyze security --offline=yes '" + unit.string() + "'", output), 0) << output;
  std::smatch rating;
  // `rating` points into `output`, which must stay unchanged until the last use below.
  ASSERT_TRUE(std::regex_search(output, rating,
                                std::regex("Overall exposure level for vornik-server.service: ([0-9.]+) ([A-Z]+)")))
      << output;
  // The exit code above doesn't depend on a good rating, so the word is checked here.
  EXPECT_TRUE(rating[2] == "SAFE" || rating[2] == "OK") << "exposure " << rating[1] << " " << rating[2] << "\n"
                                                        << output;
  std::cout << "systemd-analyze security: exposure " << rating[1] << " " << rating[2] << "\n";
}

}  // namespace
}  // namespace vornik::cloud::testing
