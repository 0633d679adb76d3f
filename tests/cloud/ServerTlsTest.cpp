// vornik-server over TLS (--tls-cert/--tls-key), reached with the app's own HTTP client.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/http/CurlHttpClient.h"
#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;

// A throw-away self-signed certificate for 127.0.0.1, made with the openssl tool.
struct SelfSigned {
  std::string cert;
  std::string key;
};

// Makes a certificate and its key with one openssl run and returns their paths. The prefix lets
// several pairs share one directory: with the default the files are cert.pem and key.pem, with
// "renewed-" they are renewed-cert.pem and renewed-key.pem. Throws when the tool fails, so a test
// does not go on with files that do not exist.
SelfSigned MakeCertificate(const TempDir& dir, const std::string& prefix = "") {
  SelfSigned made{dir.File(prefix + "cert.pem"), dir.File(prefix + "key.pem")};
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
      " -keyout '" +
      made.key + "' -out '" + made.cert + "' >'" + dir.File(prefix + "openssl.log") + "' 2>&1";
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
  // A second bound beside the client's own timeout: a request that never becomes done ends the
  // loop after 60 seconds instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pending->IsDone() && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A wait that ran out is turned into an ordinary response with status 0 and a text, so the
  // caller's status assertion fails and prints the reason.
  return pending->IsDone() ? pending->Result() : http::Response{0, "", true, "no answer in time"};
}

// Builds a JSON POST. The Authorization header is added only for a non-empty token, so register
// and sign-in go out without one.
http::Request Post(const std::string& url, const json& body, const std::string& token = "") {
  http::Request request{"POST", url, {{"Content-Type", "application/json"}}, body.dump()};
  if (!token.empty()) {
    request.headers.emplace_back("Authorization", "Bearer " + token);
  }
  return request;
}

// Gives each test a fresh directory, a certificate in it and a server that presents that
// certificate. Url and Trusting fit together: the URLs use the address the certificate was made
// for, and the options trust exactly that certificate.
class ServerTls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The certificate has to exist first, since the server gets both paths on its command line.
    certificate = MakeCertificate(dir);
    server = std::make_unique<TestServerProcess>(
        std::vector<std::string>{"--db", "sqlite:" + dir.File("tls.sqlite"), "--hash-limits", "minimum", "--tls-cert",
                                 certificate.cert, "--tls-key", certificate.key},
        dir.File("log"));
  }
  std::string Url(const std::string& scheme, const std::string& path) const {
    return scheme + "://127.0.0.1:" + std::to_string(server->Port()) + path;
  }
  // The certificate is self-signed, so it serves as its own root: naming it as the CA file is
  // enough for verification to succeed. The file is named by path, so a test that overwrites it
  // also changes what these options refer to.
  http::CurlHttpClient::Options Trusting() const {
    http::CurlHttpClient::Options options;
    options.caFile = certificate.cert;
    return options;
  }

  // Declared first and therefore destroyed last: the directory object outlives the server that has
  // its database, log and key files there.
  TempDir dir;
  SelfSigned certificate;
  std::unique_ptr<TestServerProcess> server;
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
  // Fatal, because the two requests below send this token.
  ASSERT_EQ(token.size(), 64u) << signedIn.body;

  const auto stored = Exchange(client, Post(Url("https", "/v1/objects/store"),
                                            StoreOneBody(session["entity"], "T1", R"({"over":"tls"})"), token));
  ASSERT_EQ(stored.status, 200) << stored.error << stored.body;
  const auto read = Exchange(client, Post(Url("https", "/v1/objects/read"), {{"entity", session["entity"]}}, token));
  ASSERT_EQ(read.status, 200) << read.error << read.body;
  json objects = json::parse(read.body, nullptr, false)["objects"];
  ASSERT_TRUE(objects.is_array() && objects.size() == 1 && objects[0].contains("changedAtMs")) << read.body;
  // The time of change differs from run to run. Its presence is checked above, then it is removed
  // so that the rest can be compared exactly.
  objects[0].erase("changedAtMs");
  // The data member is a JSON text inside a JSON string, hence the escaped quotes. It must come
  // back as the very text that was stored, not as a nested object.
  EXPECT_EQ(objects, json::parse(R"([{"name":"T1","data":"{\"over\":\"tls\"}","version":1}])"));
}

TEST_F(ServerTls, UntrustedCertificateAndPlainHttpGetNoAnswer) {
  // Default options, without the caFile that Trusting sets: the test certificate is then signed by
  // nobody this client knows.
  http::CurlHttpClient systemTrust;
  const auto untrusted = Exchange(systemTrust, {"GET", Url("https", "/v1/health"), {}, ""});
  EXPECT_TRUE(untrusted.transportError) << untrusted.status << " " << untrusted.body;

  http::CurlHttpClient client(Trusting());
  // This client trusts the certificate, so the scheme alone is what makes the request fail.
  const auto plain = Exchange(client, {"GET", Url("http", "/v1/health"), {}, ""});
  EXPECT_TRUE(plain.transportError) << plain.status << " " << plain.body;
  EXPECT_EQ(PostJson(server->Port(), "/v1/sign-in", "{}").status, 0);

  // The server is still there for a client that speaks TLS.
  const auto health = Exchange(client, {"GET", Url("https", "/v1/health"), {}, ""});
  EXPECT_EQ(health.status, 200) << health.error << health.body;
}

// Needs no fixture, since the server is expected to exit by itself. The directory is new, so
// neither named file can exist, and exit code 2 must come with a message that names the
// certificate.
TEST(ServerFlags, UnreadableTlsFilesAreRefusedAtStart) {
  TempDir dir;
  std::string output;
  EXPECT_EQ(RunServerToExit({"--db", "sqlite:" + dir.File("x.sqlite"), "--tls-cert", dir.File("missing-cert.pem"),
                             "--tls-key", dir.File("missing-key.pem"), "--port", "0"},
                            &output),
            2);
  EXPECT_NE(output.find("TLS certificate"), std::string::npos) << output;
}

// One TLS connection spoken to with OpenSSL itself, so that a test sees which
// certificate the server presented and can keep the connection across a reload.
class TlsConnection {
 public:
  explicit TlsConnection(int port) {
    // A client context does not verify the peer by default, so the handshake succeeds with a
    // self-signed certificate. Which certificate came is checked afterwards by Presents.
    context_ = SSL_CTX_new(TLS_client_method());
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (context_ == nullptr || fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect");
    }
    ssl_ = SSL_new(context_);
    SSL_set_fd(ssl_, fd_);
    if (SSL_connect(ssl_) != 1) {
      throw std::runtime_error("the TLS handshake failed");
    }
  }
  ~TlsConnection() {
    if (ssl_ != nullptr) {
      SSL_free(ssl_);
    }
    // SSL_set_fd does not hand the socket over to the SSL object, so it is closed here separately,
    // after SSL_free.
    if (fd_ >= 0) {
      close(fd_);
    }
    SSL_CTX_free(context_);
  }
  TlsConnection(const TlsConnection&) = delete;
  TlsConnection& operator=(const TlsConnection&) = delete;

  // True when the server presented the certificate in this PEM file.
  bool Presents(const std::string& certFile) const {
    FILE* file = std::fopen(certFile.c_str(), "r");
    X509* expected = file != nullptr ? PEM_read_X509(file, nullptr, nullptr, nullptr) : nullptr;
    if (file != nullptr) {
      std::fclose(file);
    }
    // The get1 form returns a reference that belongs to the caller, which is why it is freed
    // below. X509_free accepts null, so both calls are fine when a certificate is absent.
    X509* presented = SSL_get1_peer_certificate(ssl_);
    // X509_cmp returns 0 for equal certificates. The null checks keep two absent certificates from
    // counting as a match.
    const bool same = expected != nullptr && presented != nullptr && X509_cmp(expected, presented) == 0;
    X509_free(expected);
    X509_free(presented);
    return same;
  }

  // GET /v1/health on this connection, kept alive; the status, 0 when no answer came.
  int Health() {
    const std::string request = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (SSL_write(ssl_, request.data(), static_cast<int>(request.size())) <= 0) {
      return 0;
    }
    std::string answer;
    char buffer[4096];
    // Reads on until the blank line and at least 15 bytes after it are in: with the blank line at
    // offset 100, until 119 bytes have come. While there is no blank line the first condition
    // decides alone, so no sum is made with npos. Body bytes left unread would stand at the front
    // of the next call's answer, which then would not begin with the status line.
    while (answer.find("\r\n\r\n") == std::string::npos || answer.size() < answer.find("\r\n\r\n") + 4 + 15) {
      const int got = SSL_read(ssl_, buffer, sizeof buffer);
      if (got <= 0) {
        return 0;
      }
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    // "HTTP/1.1 " is 9 characters long, so atoi starts at the status: "HTTP/1.1 200 OK" gives 200
    // and stops at the space.
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
  }

 private:
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  int fd_ = -1;
};

TEST_F(ServerTls, SighupLoadsARenewedPairForNewConnectionsAndKeepsTheOldOnesAndAPairThatFails) {
  // A copy of the first certificate, because the original path is overwritten below and the old
  // connection must still be compared with what it was shown.
  const std::string firstCert = dir.File("first-cert.pem");
  std::filesystem::copy_file(certificate.cert, firstCert);
  TlsConnection before(server->Port());
  ASSERT_TRUE(before.Presents(firstCert));
  ASSERT_EQ(before.Health(), 200);

  // The renewed pair takes the place of the old files, as a certificate robot does it.
  const SelfSigned renewed = MakeCertificate(dir, "renewed-");
  // Both files are in place before the signal is sent. A reload between the two copies would meet
  // a key that does not fit the certificate, the very case the end of this test provokes.
  std::filesystem::copy_file(renewed.cert, certificate.cert, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(renewed.key, certificate.key, std::filesystem::copy_options::overwrite_existing);
  server->Signal(SIGHUP);
  ASSERT_NE(server->LogOnceItHas("certificate reloaded").find("certificate reloaded"), std::string::npos)
      << server->Log();
  TlsConnection after(server->Port());
  EXPECT_TRUE(after.Presents(renewed.cert));
  EXPECT_EQ(after.Health(), 200);
  EXPECT_EQ(before.Health(), 200) << "a connection made before the reload broke";
  EXPECT_TRUE(before.Presents(firstCert));

  // A key that does not belong to the certificate: the renewed pair stays, one line says why.
  const SelfSigned other = MakeCertificate(dir, "other-");
  // Only the key is replaced; the certificate on disk is still the renewed one, so the two files
  // no longer match.
  std::filesystem::copy_file(other.key, certificate.key, std::filesystem::copy_options::overwrite_existing);
  server->Signal(SIGHUP);
  const std::string log = server->LogOnceItHas("certificate reload failed");
  EXPECT_NE(log.find("certificate reload failed, the previous certificate stays: cannot load the TLS key"),
            std::string::npos)
      << log;
  // A new connection is needed here: an existing one keeps the certificate of its handshake and
  // would show nothing about the failed reload.
  TlsConnection afterFailure(server->Port());
  EXPECT_TRUE(afterFailure.Presents(renewed.cert));
  EXPECT_EQ(afterFailure.Health(), 200);
  EXPECT_EQ(after.Health(), 200);
}

}  // namespace
}  // namespace vornik::cloud::testing
