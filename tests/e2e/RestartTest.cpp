// The app started twice on the same device with the same backend file: the first run
// registers, signs in with "stay signed in" and creates a page; the second finds the
// address filled in and the session remembered (no password kept), signs in with one
// press and sees the page with its tiles (tests/e2e/restart/*.vs). With the embedded backend and the sealed credential
// file, with the Secret Service of a private keyring session, and against a vornik-server
// over HTTPS with a certificate of its own (--backend https://... --backend-ca).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/CaseName.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Password = "Neustart-Passwort-7";

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> FilesContaining(const fs::path& folder, const std::string& needle) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && Contents(entry.path()).find(needle) != std::string::npos) found.push_back(entry);
  }
  return found;
}

struct Variant {
  std::string name;
  std::string credentials;  // the app's --credentials
  bool privateKeyring;      // both runs inside one private keyring session
  std::string storeLine;    // the app's line about where credentials are kept
  bool server;              // a vornik-server over HTTPS instead of the embedded backend
};

// A throw-away certificate for 127.0.0.1, made with the openssl tool.
void MakeCertificate(const fs::path& folder) {
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost"
      " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
      (folder / "key.pem").string() + "' -out '" + (folder / "cert.pem").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class RestartOnTheSameDevice : public ::testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    std::random_device random;
    home = fs::temp_directory_path() / ("vornik-restart-" + std::to_string(random()));
    fs::create_directories(home);
  }
  void TearDown() override { fs::remove_all(home); }

  std::string Run(const std::string& script) const {
    return std::string("bash ") + VORNIK_E2E_RUNNER + " " + VORNIK_APP + " " + VORNIK_SIM + " " + VORNIK_E2E_DIR +
           "/restart/" + script + " 2>>" + (home / "runs.log").string();
  }

  fs::path home;
};

TEST_P(RestartOnTheSameDevice, SignsInWithTheRememberedCredentialsAndFindsThePage) {
  const Variant& v = GetParam();
  // The line about where credentials are kept is a debug line: standard error shows it
  // with --verbose only.
  std::string environment =
      "export VORNIK_E2E_HOME=" + home.string() + " VORNIK_CREDENTIALS=" + v.credentials + " VORNIK_VERBOSE=1";
  std::unique_ptr<vornik::cloud::testing::TestServerProcess> server;
  if (v.server) {
    MakeCertificate(home);
    server = std::make_unique<vornik::cloud::testing::TestServerProcess>(
        std::vector<std::string>{"--db", "sqlite:" + (home / "server.sqlite").string(), "--hash-limits", "minimum",
                                 "--tls-cert", (home / "cert.pem").string(), "--tls-key", (home / "key.pem").string()},
        (home / "server.log").string());
    environment += " VORNIK_E2E_BACKEND=https://127.0.0.1:" + std::to_string(server->Port()) +
                   " VORNIK_BACKEND_CA=" + (home / "cert.pem").string();
  }
  std::string both = environment + "; " + Run("first.vs") + " && " + Run("second.vs");
  std::string command = v.privateKeyring ? std::string(VORNIK_KEYRING_WRAPPER) + " bash -c '" + both + "'" : both;
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << Contents(home / "runs.log");

  const std::string log = Contents(home / "runs.log");
  EXPECT_NE(log.find(v.storeLine), std::string::npos) << log;
  EXPECT_EQ(log.find(Password), std::string::npos) << "the password is never logged";
  EXPECT_EQ(FilesContaining(home, Password), std::vector<fs::path>{}) << "nor kept in the clear";
  EXPECT_EQ(fs::exists(home / "data/vornik/credentials.sealed"), !v.privateKeyring);
  EXPECT_EQ(fs::exists(home / "backend.sqlite"), !v.server) << "the embedded backend only without a server";
}

INSTANTIATE_TEST_SUITE_P(
    Stores, RestartOnTheSameDevice,
    ::testing::Values(Variant{"sealed_file", "file", false, "Credentials are kept in the encrypted file ", false},
                      Variant{"secret_service", "secret-service", true,
                              "Credentials are kept in the Secret Service of the session bus", false},
                      Variant{"server_over_https", "file", false, "Credentials are kept in the encrypted file ", true}),
    vornik::testing::ByName{});

}  // namespace
