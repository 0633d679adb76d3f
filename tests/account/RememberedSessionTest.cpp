// "Angemeldet bleiben" with a remembered session: the app keeps the backend's session in
// the protected storage in place of the password and resumes it at its next start. Each
// case runs against the embedded backend and against a real vornik-server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "account/SignInRules.h"
#include "cloud/Clock.h"
#include "platform/backend/BackendDriver.h"
#include "platform/backend/RemoteBackend.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/storage/StorageTestSupport.h"
#include "SignInFixture.h"

namespace vornik::account::testing {
namespace {

constexpr const char* Mail = "bleiben@example.de";
constexpr const char* Password = "Bleiben-Passwort-3";

enum class Backend { Embedded, Server };

struct SessionCase {
  std::string name;
  Backend backend;
  // What happens to the kept session between the two starts; answers the feedback the
  // second start's press is to show.
  std::string happening;  // "nothing", "expired", "revoked elsewhere", "unknown"
  bool resumed;           // the second press signs in without a password
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class RememberedSession : public SignInTest, public ::testing::WithParamInterface<SessionCase> {
 protected:
  void SetUp() override {
    SignInTest::SetUp();
    if (GetParam().backend == Backend::Server) {
      server = std::make_unique<cloud::testing::TestServerProcess>(
          std::vector<std::string>{"--db", "sqlite:" + home.File("server.sqlite"), "--hash-limits", "minimum"},
          home.File("server.log"));
      http = std::make_unique<http::CurlHttpClient>();
    }
  }
  void TearDown() override {
    SignInTest::TearDown();
    http.reset();
    server.reset();
  }

  // A fresh client of the test's backend, as the app makes at each start.
  std::unique_ptr<backend::BackendClient> NewClient() {
    if (server) return std::make_unique<backend::RemoteBackend>(*http, server->BaseUrl());
    backend::EmbeddedBackendOptions options = FastBackend(databasePath);
    options.clock = clock;
    return std::make_unique<backend::EmbeddedBackend>(options);
  }
  void Start() {
    backendClient = NewClient();
    Build();
  }
  void Restart() {
    Teardown();
    Start();
  }

  // Runs the calls of a client of the test's own to their answers.
  static void Drain(backend::BackendClient& client) {
    ASSERT_TRUE(backend::testing::DrainReplies(client)) << "the backend did not answer";
  }

  std::optional<std::string> KeptSession() const {
    return storage::EncryptedFileCredentialStore(CredentialFolder()).Get("session").ValueOr(std::nullopt);
  }

  std::unique_ptr<cloud::testing::TestServerProcess> server;
  std::unique_ptr<http::CurlHttpClient> http;
  std::shared_ptr<cloud::ManualClock> clock = std::make_shared<cloud::ManualClock>();
};

TEST_P(RememberedSession, TheNextStartResumesOrAsksForThePasswordAgain) {
  const SessionCase& c = GetParam();
  Start();
  RegisterAtBackend(Mail, Password);
  AcceptBoth();
  TapToggle("remTog");
  Type("mail_Input", Mail);
  Type("password_Input", Password);
  Press();
  ASSERT_EQ(Feedback(), LoggedInText);
  const backend::EntityKey signedIn = cloud->loads.at(0);
  const std::optional<std::string> session = KeptSession();
  ASSERT_TRUE(session.has_value());

  if (c.happening == "expired") {
    clock->Advance(30LL * 24 * 60 * 60 * 1000);
  } else if (c.happening == "revoked elsewhere") {
    // The session is signed out by a client that holds it (another app on the device).
    auto other = NewClient();
    bool resumed = false;
    bool signedOut = false;
    other->ResumeSession(*session, [&](const backend::RememberedSession&) { resumed = true; }, {});
    Drain(*other);
    other->SignOut([&] { signedOut = true; }, {});
    Drain(*other);
    ASSERT_TRUE(resumed && signedOut);
  } else if (c.happening == "unknown") {
    ASSERT_TRUE(storage::EncryptedFileCredentialStore(CredentialFolder()).Set("session", std::string(64, 'a')).Ok());
  }

  Restart();
  EXPECT_EQ(Field("mail_Input").GetText(), Mail);
  EXPECT_EQ(Field("password_Input").GetText(), "");
  EXPECT_EQ(Field("password_Input").Placeholder(), RememberedSessionPlaceholder);
  ASSERT_TRUE(ButtonEnabled()) << "the session stands in for the password";
  Press();
  if (c.resumed) {
    EXPECT_EQ(Feedback(), LoggedInText);
    ASSERT_EQ(cloud->loads.size(), 1u);
    EXPECT_EQ(cloud->loads[0], signedIn);
    EXPECT_EQ(KeptSession(), session) << "a resume writes nothing";
    return;
  }
  // Refused: forgotten, and the password asked for.
  EXPECT_EQ(Feedback(), SignInAgainText);
  EXPECT_TRUE(cloud->loads.empty());
  EXPECT_EQ(KeptSession(), std::nullopt);
  EXPECT_NE(Field("password_Input").Placeholder(), RememberedSessionPlaceholder);
  EXPECT_FALSE(ButtonEnabled());
  Type("password_Input", Password);
  ASSERT_TRUE(ButtonEnabled());
  Press();
  EXPECT_EQ(Feedback(), LoggedInText);
  ASSERT_EQ(cloud->loads.size(), 1u);
  EXPECT_EQ(cloud->loads[0], signedIn);
  EXPECT_TRUE(KeptSession().has_value()) << "a new session is kept";
  EXPECT_NE(KeptSession(), session);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RememberedSession,
    ::testing::Values(SessionCase{"embedded_resumed", Backend::Embedded, "nothing", true},
                      SessionCase{"embedded_expired", Backend::Embedded, "expired", false},
                      SessionCase{"embedded_revoked_elsewhere", Backend::Embedded, "revoked elsewhere", false},
                      SessionCase{"embedded_unknown", Backend::Embedded, "unknown", false},
                      SessionCase{"server_resumed", Backend::Server, "nothing", true},
                      SessionCase{"server_revoked_elsewhere", Backend::Server, "revoked elsewhere", false},
                      SessionCase{"server_unknown", Backend::Server, "unknown", false}),
    [](const ::testing::TestParamInfo<SessionCase>& param) { return param.param.name; });

// Typing a password, or another address, while a session is remembered signs in with the
// password instead.
TEST_F(SignInTest, TypingReturnsToAnOrdinarySignIn) {
  Build();
  RegisterAtBackend(Mail, Password);
  AcceptBoth();
  TapToggle("remTog");
  Type("mail_Input", Mail);
  Type("password_Input", Password);
  Press();
  ASSERT_EQ(Feedback(), LoggedInText);
  Restart();
  ASSERT_TRUE(manager->ResumesRememberedSession());
  Type("mail_Input", "x");
  EXPECT_FALSE(manager->ResumesRememberedSession());
  EXPECT_FALSE(ButtonEnabled()) << "the password is needed again";
  Backspace("mail_Input");
  EXPECT_FALSE(ButtonEnabled()) << "the same address again does not bring the session back";
  Type("password_Input", "falsches-Passwort");
  Press();
  EXPECT_EQ(Feedback(), WrongCredentialsText) << "the typed password counts, not the session";
}

// A password an earlier version kept (in the preferences or the protected storage) is used
// for one sign-in, replaced by a session and deleted.
TEST_F(SignInTest, ALegacyPasswordIsUsedOnceAndReplacedByASession) {
  for (const bool inPreferences : {true, false}) {
    SCOPED_TRACE(inPreferences ? "in the preferences" : "in the protected storage");
    fs::remove_all(home.Path() / "config");
    fs::remove_all(home.Path() / "data");
    {
      storage::JsonFilePreferences stored(PreferencesFile());
      for (const char* key : {"agb", "dsgvo", "rem"}) ASSERT_TRUE(stored.SetInt(key, 1).Ok());
      ASSERT_TRUE(stored.SetString("mail", Mail).Ok());
      if (inPreferences) {
        ASSERT_TRUE(stored.SetString("password", Password).Ok());
      }
    }
    if (!inPreferences) {
      ASSERT_TRUE(storage::EncryptedFileCredentialStore(CredentialFolder()).Set("password", Password).Ok());
    }
    Build();
    if (inPreferences) RegisterAtBackend(Mail, Password);
    EXPECT_EQ(Field("password_Input").GetText(), Password);
    ASSERT_TRUE(ButtonEnabled());
    Press();
    ASSERT_EQ(Feedback(), LoggedInText);
    storage::EncryptedFileCredentialStore sealed(CredentialFolder());
    EXPECT_EQ(sealed.Get("password").ValueOr(std::nullopt), std::nullopt);
    EXPECT_TRUE(sealed.Get("session").ValueOr(std::nullopt).has_value());
    EXPECT_TRUE(storage::testing::FilesContaining(home.Path(), Password).empty());
    Restart();
    EXPECT_EQ(Field("password_Input").GetText(), "");
    ASSERT_TRUE(manager->ResumesRememberedSession());
    Press();
    EXPECT_EQ(Feedback(), LoggedInText);
    Teardown();
  }
}

TEST_F(SignInTest, WithoutRememberNoSessionIsKept) {
  Build();
  RegisterAtBackend(Mail, Password);
  AcceptBoth();
  Type("mail_Input", Mail);
  Type("password_Input", Password);
  Press();
  ASSERT_EQ(Feedback(), LoggedInText);
  EXPECT_EQ(storage::EncryptedFileCredentialStore(CredentialFolder()).Get("session").ValueOr(std::nullopt),
            std::nullopt);
  EXPECT_EQ(storage::JsonFilePreferences(PreferencesFile()).GetString("mail"), std::nullopt);
  Restart();
  EXPECT_FALSE(manager->ResumesRememberedSession());
  EXPECT_EQ(Field("mail_Input").GetText(), "");
}

}  // namespace
}  // namespace vornik::account::testing
