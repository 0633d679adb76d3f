// vornik-server over TLS (--tls-cert/--tls-key), reached with the app's own HTTP client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "TestSupport.h"
#include "platform/http/CurlHttpClient.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;

// A throw-away self-signed certificate for 127.0.0.1, made with the openssl tool.
struct SelfSigned {
  std::string cert;
  std::string key;
};

// Both files are written into the caller's directory. The key has no passphrase (-nodes), so the
// server can load it unattended, and the tool's own output goes to openssl.log instead of the
// test's output.
SelfSigned MakeCertificate(const TempDir& dir) {
  SelfSigned made{dir.File("cert.pem"), dir.File("key.pem")};
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
                              " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
                              " -keyout '" + made.key + "' -out '" + made.cert + "' >'" + dir.File("openssl.log") +
                              "' 2>&1";
  // A non-zero status also covers a shell that finds no openssl at all. The exception leaves
  // SetUp, so the test fails before a server is started without its certificate.
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("the openssl tool could not make a certificate (scripts/setup installs openssl): " +
                             command);
  }
  return made;
}

// Sends one request and polls the client until it is answered; the client's own total
// timeout bounds the wait.
http::Response Exchange(http::CurlHttpClient& client, http::Request request) {
  auto pending = client.Send(std::move(request));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pending->IsDone() && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A request still open at the deadline is turned into status 0 with the transport error set, so
  // callers handle it like other failed transfers.
  return pending->IsDone() ? pending->Result() : http::Response{0, "", true, "no answer in time"};
}

http::Request Post(const std::string& url, const json& body, const std::string& token = "") {
  http::Request request{"POST", url, {{"Content-Type", "application/json"}}, body.dump()};
  if (!token.empty()) {
    request.headers.emplace_back("Authorization", "Bearer " + token);
  }
  return request;
}

class ServerTls : public ::testing::Test {
 protected:
  // The certificate has to exist before the server starts, because the command line carries the
  // paths of both files.
  void SetUp() override {
    certificate_ = MakeCertificate(dir_);
    server_ = std::make_unique<TestServerProcess>(
        std::vector<std::string>{"--db", "sqlite:" + dir_.File("tls.sqlite"), "--hash-limits", "minimum", "--tls-cert",
                                 certificate_.cert, "--tls-key", certificate_.key},
        dir_.File("log"));
  }
  // The scheme is a parameter so that a test can also speak plain HTTP to the TLS port. It needs
  // server_ to be running, as the port comes from there.
  std::string Url(const std::string& scheme, const std::string& path) const {
    return scheme + "://127.0.0.1:" + std::to_string(server_->Port()) + path;
  }
  // A self-signed certificate is its own issuer, so naming it as the CA file is enough for the
  // client to accept the server.
  http::CurlHttpClient::Options Trusting() const {
    http::CurlHttpClient::Options options;
    options.caFile = certificate_.cert;
    return options;
  }

  // Declared before server_ and therefore destroyed after it: the process object goes first, then
  // the directory with its database and log.
  TempDir dir_;
  SelfSigned certificate_;
  std::unique_ptr<TestServerProcess> server_;
};

TEST_F(ServerTls, RegisterSignInAndObjectsOverHttpsWithTheAppsClient) {
  http::CurlHttpClient client(Trusting());
  const json credentials{{"email", "tls@example.org"}, {"password", "correct horse"}};
  const auto registered = Exchange(client, Post(Url("https", "/v1/register"), credentials));
  ASSERT_EQ(registered.status, 201) << registered.error << registered.body;
  const auto signedIn = Exchange(client, Post(Url("https", "/v1/sign-in"), credentials));
  ASSERT_EQ(signedIn.status, 200) << signedIn.error << signedIn.body;
  const json session = json::parse(signedIn.body, nullptr, false);
  const std::string token = session.value("sessionToken", "");
  ASSERT_EQ(token.size(), 64u) << signedIn.body;

  const auto stored = Exchange(client, Post(Url("https", "/v1/objects/store"),
                                            StoreOneBody(session["entity"], "T1", R"({"over":"tls"})"), token));
  ASSERT_EQ(stored.status, 200) << stored.error << stored.body;
  const auto read = Exchange(client, Post(Url("https", "/v1/objects/read"), {{"entity", session["entity"]}}, token));
  ASSERT_EQ(read.status, 200) << read.error << read.body;
  // The object's data travels as a string that holds JSON, not as nested JSON, hence the escaped
  // quotes in the expected value.
  EXPECT_EQ(json::parse(read.body, nullptr, false)["objects"],
            json::parse(R"([{"name":"T1","data":"{\"over\":\"tls\"}"}])"));
}

TEST_F(ServerTls, UntrustedCertificateAndPlainHttpGetNoAnswer) {
  http::CurlHttpClient systemTrust;
  const auto untrusted = Exchange(systemTrust, {"GET", Url("https", "/v1/health"), {}, ""});
  EXPECT_TRUE(untrusted.transportError) << untrusted.status << " " << untrusted.body;

  http::CurlHttpClient client(Trusting());
  const auto plain = Exchange(client, {"GET", Url("http", "/v1/health"), {}, ""});
  EXPECT_TRUE(plain.transportError) << plain.status << " " << plain.body;
  // The same refusal seen through the plain HTTP helper: status 0 is no HTTP status, so no answer
  // was read.
  EXPECT_EQ(PostJson(server_->Port(), "/v1/sign-in", "{}").status, 0);

  // The server is still there for a client that speaks TLS.
  const auto health = Exchange(client, {"GET", Url("https", "/v1/health"), {}, ""});
  EXPECT_EQ(health.status, 200) << health.error << health.body;
}

TEST(ServerFlags, UnreadableTlsFilesAreRefusedAtStart) {
  TempDir dir;
  std::string output;
  // Neither file exists, and the server has to exit with code 2 instead of starting without TLS.
  // Port 0 avoids a clash with a port already in use.
  EXPECT_EQ(RunServerToExit({"--db", "sqlite:" + dir.File("x.sqlite"), "--tls-cert", dir.File("missing-cert.pem"),
                             "--tls-key", dir.File("missing-key.pem"), "--port", "0"},
                            &output),
            2);
  EXPECT_NE(output.find("TLS certificate"), std::string::npos) << output;
}

}  // namespace
}  // namespace vornik::cloud::testing
