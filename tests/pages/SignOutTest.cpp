// Signing out against a real vornik-server: waiting saves are sent, or kept on the device
// under the account when the server does not answer, and sent only after that account's
// next sign-in; the pages leave and the sign-in screen comes back with the address.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "dashboard/BoxData.h"
#include "dashboard/LayoutDocument.h"
#include "pages/UnsentDocuments.h"
#include "platform/backend/RemoteBackend.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/ui/TextInput.h"
#include "SignedInAppFixture.h"

namespace vornik::pages::testing {
namespace {

using cloud::testing::TestServerProcess;

constexpr const char* Anna = "anna@example.de";
constexpr const char* Berta = "berta@example.de";
constexpr const char* Password = "richtig-1";

std::size_t TilesIn(const std::string& document) { return nlohmann::json::parse(document)["heights"].size(); }

class SignOut : public SignedInAppTest {
 protected:
  void SetUp() override {
    SignedInAppTest::SetUp();
    port = cloud::testing::FreeLoopbackPort();
    StartServer();
    http = std::make_unique<http::CurlHttpClient>();
    backendClient = std::make_unique<backend::RemoteBackend>(*http, "http://127.0.0.1:" + std::to_string(port));
    Build();
    Seed(Anna, Password, {{"U1", std::string(dashboard::StandardLayout)}});
    Seed(Berta, Password, {{"B1", std::string(dashboard::StandardLayout)}});
  }
  void TearDown() override {
    Quit();
    http.reset();
    server.reset();
  }
  void StartServer() {
    server = std::make_unique<TestServerProcess>(
        std::vector<std::string>{"--db", "sqlite:" + databasePath, "--hash-limits", "minimum"}, home.File("server.log"),
        port);
  }

  // A tile added to page 0, its save armed but not fired yet.
  void ChangePage(const std::string& title) {
    Seconds(2.5f);  // past the loaded page's start guard
    dashboard::BoxManager::allBoxManagers.at(0)->AddLoadedBox(PlainTile(title));
    Seconds(1);
  }
  // Signs out as the control does, and lets it finish: the saves, then the screen.
  void SignOutAndWait() {
    login->SignOut();
    for (int i = 0; i < 20 && At("LoginScreen/login").ActiveSelf() == false; ++i) {
      WaitForReplies();
      Seconds(0.25f);
    }
    WaitForReplies();
  }
  // The address field keeps the last address after a sign-out; another is typed over it.
  void SignInAs(const std::string& mail) {
    const std::string field = "LoginScreen/login/bodyScroll/body/mail_Input";
    Tap(field);
    for (std::size_t n = At(field).GetTextInput()->GetText().size(); n > 0; --n) runtime->Input().Backspace();
    SignIn(mail, Password);
  }
  std::vector<PendingSaves::Document> Kept(const std::string& entity) {
    auto kept = UnsentDocuments(home.Path() / "state/unsent").Read(entity);
    EXPECT_TRUE(kept.Ok()) << (kept.Ok() ? "" : kept.Error().message);
    return kept.Ok() ? kept.Value() : std::vector<PendingSaves::Document>{};
  }
  void ExpectSignedOutWithAddress(const std::string& mail) {
    EXPECT_TRUE(At("LoginScreen/login").ActiveSelf());
    EXPECT_EQ(At("LoginScreen/login/bodyScroll/body/mail_Input").GetTextInput()->GetText(), mail);
    EXPECT_EQ(At("LoginScreen/login/bodyScroll/body/password_Input").GetTextInput()->GetText(), "");
    EXPECT_TRUE(login->entityId().empty());
    EXPECT_TRUE(Pages::allPages.empty()) << "every page left the screen";
    ExpectAligned();
  }

  int port = 0;
  std::unique_ptr<TestServerProcess> server;
  std::unique_ptr<http::CurlHttpClient> http;
};

TEST_F(SignOut, WithTheServerUpTheWaitingSaveIsSentAndTheSessionRevoked) {
  SignIn(Anna, Password);
  const std::string entity = login->entityId();
  ChangePage("Vor dem Abmelden");
  LogCapture log;
  SignOutAndWait();
  ExpectSignedOutWithAddress(Anna);
  EXPECT_TRUE(log.Contains("Signed out"));
  EXPECT_TRUE(Kept(entity).empty()) << "nothing left unsent";
  backend::ObjectList stored = StoredObjects(Anna, Password);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(TilesIn(stored[0].data), 7u) << "the change reached the server before the sign-out";
  const std::string serverLog = server->LogOnceItHas("request POST /v1/sign-out 200 ");
  EXPECT_NE(serverLog.find("request POST /v1/sign-out 200 "), std::string::npos);

  // Another account signs in on the same device and sees only its own pages.
  SignInAs(Berta);
  EXPECT_EQ(Names(), std::vector<std::string>{"B1"});
}

TEST_F(SignOut, WithTheServerDownTheSaveIsKeptForItsOwnAccountOnly) {
  SignIn(Anna, Password);
  const std::string anna = login->entityId();
  server->Kill(SIGTERM);
  ChangePage("Offline");
  LogCapture log;
  SignOutAndWait();
  ExpectSignedOutWithAddress(Anna);
  std::vector<PendingSaves::Document> kept = Kept(anna);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "U1");
  EXPECT_EQ(TilesIn(kept[0].data), 7u);

  StartServer();
  // Berta's own unsent document beside Anna's, from a run of hers that ended offline.
  SignInAs(Berta);
  const std::string berta = login->entityId();
  EXPECT_EQ(Names(), std::vector<std::string>{"B1"});
  EXPECT_FALSE(log.Contains("Sending the layout U1 kept from the last run")) << "never under another account";
  server->Kill(SIGTERM);
  ChangePage("Berta offline");
  SignOutAndWait();
  ASSERT_EQ(Kept(berta).size(), 1u);
  ASSERT_EQ(Kept(anna).size(), 1u) << "Anna's stays kept for her";

  StartServer();
  SignInAs(Anna);
  EXPECT_TRUE(log.Contains("Sending the layout U1 kept from the last run"));
  ASSERT_EQ(Names(), std::vector<std::string>{"U1"});
  EXPECT_EQ(dashboard::BoxManager::allBoxManagers.at(0)->AllManagerBoxes().size(), 7u);
  EXPECT_FALSE(log.Contains("Sending the layout B1 kept from the last run"));
  Quit();
  EXPECT_TRUE(Kept(anna).empty()) << "sent, so no longer kept";
  EXPECT_EQ(Kept(berta).size(), 1u) << "Berta's waits for Berta";
}

}  // namespace
}  // namespace vornik::pages::testing
