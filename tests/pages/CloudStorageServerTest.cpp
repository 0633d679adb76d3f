// Saves that fail are not lost: against a real vornik-server that goes away and comes
// back on the same port and database.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "dashboard/LayoutDocument.h"
#include "pages/PageNotice.h"
#include "pages/UnsentDocuments.h"
#include "platform/backend/RemoteBackend.h"
#include "platform/http/CurlHttpClient.h"
#include "SignedInAppFixture.h"

namespace vornik::pages::testing {
namespace {

using cloud::testing::TestServerProcess;

// One account for the whole file: Seed() stores it, SignIn() uses it, and StoredObjects() reads
// back its documents.
constexpr const char* Mail = "anna@example.de";
constexpr const char* Password = "richtig-1";

std::shared_ptr<dashboard::BoxLoaded> Tile(const std::string& title) { return PlainTile(title); }

class SavesAgainstAServer : public SignedInAppTest {
 protected:
  void SetUp() override {
    SignedInAppTest::SetUp();
    // Picked once per test. A restarted server must listen here again, because a running app keeps
    // the address it was built with.
    port = cloud::testing::FreeLoopbackPort();
    StartServer();
  }
  void TearDown() override {
    // The app is shut down while the server object still exists.
    Quit();
    server.reset();
  }

  void StartServer() {
    server = std::make_unique<TestServerProcess>(
        std::vector<std::string>{"--db", "sqlite:" + databasePath, "--hash-limits", "minimum"}, home.File("server.log"),
        port);
  }
  void StopServer() { server->Kill(SIGTERM); }

  // A fresh app run against the server.
  void BuildRemote() {
    // The client is handed to the backend by reference, so it has to exist first, and QuitRemote()
    // ends the app before destroying it.
    http = std::make_unique<http::CurlHttpClient>();
    backendClient = std::make_unique<backend::RemoteBackend>(*http, "http://127.0.0.1:" + std::to_string(port));
    Build();
  }
  void QuitRemote() {
    Quit();
    http.reset();
  }

  // The standard page "U1" of the user, stored before the app runs.
  void SeedStandardPage() {
    BuildRemote();
    Seed(Mail, Password, {{"U1", std::string(dashboard::StandardLayout)}});
    QuitRemote();
  }

  // Adds a tile to page 0 and lets its save trigger fire (10 s after the change).
  void ChangePageAndWaitForTheSave(const std::string& title) {
    Seconds(2.5f);  // past the loaded page's start guard
    dashboard::BoxManager::allBoxManagers.at(0)->AddLoadedBox(Tile(title));
    // Just past the 10 s delay, so the save has been sent but its reply may still be outstanding;
    // callers follow up with WaitForReplies().
    Seconds(10.2f);
  }

  int port = 0;
  std::unique_ptr<TestServerProcess> server;
  std::unique_ptr<http::CurlHttpClient> http;
};

std::size_t TilesIn(const std::string& document) { return nlohmann::json::parse(document)["heights"].size(); }

// The pause doubles from 5 s to 10 s after the second failure. The server stops only after the
// sign-in, so the load succeeds and the saves are what fails.
TEST_F(SavesAgainstAServer, AFailedSaveIsSentAgainWithAGrowingPauseUntilTheServerIsBack) {
  SeedStandardPage();
  BuildRemote();
  SignIn(Mail, Password);
  ASSERT_EQ(Pages::allPages.size(), 1u);
  StopServer();
  LogCapture log;
  ChangePageAndWaitForTheSave("Neu");
  WaitForReplies();
  EXPECT_TRUE(log.Contains("Layout U1 is sent again in 5 s"));
  EXPECT_FLOAT_EQ(storage->Pending().PauseOf("U1"), 5);

  Seconds(5.1f);  // the second try fails too
  WaitForReplies();
  EXPECT_TRUE(log.Contains("Layout U1 is sent again in 10 s"));
  std::size_t errors = 0;
  for (const std::string& line : log.Lines()) errors += line.starts_with("Error On Load Data ") ? 1 : 0;
  EXPECT_EQ(errors, 2u) << "one error line per failed try";

  StartServer();
  // The server is already reachable, yet 9.0 s is short of the 10 s pause and the document must
  // still wait. The further 1.1 s brings the total to 10.1 s, and the third try goes out.
  Seconds(9.0f);
  WaitForReplies();
  EXPECT_FALSE(storage->Pending().Empty()) << "not before its pause is over";
  Seconds(1.1f);
  WaitForReplies();
  EXPECT_TRUE(storage->Pending().Empty()) << "stored on the third try";
  QuitRemote();
  StopServer();

  backend::ObjectList stored = StoredObjects(Mail, Password);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(TilesIn(stored[0].data), 7u) << "the changed layout, with the new tile";
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "state/unsent")) << "nothing was left unsent";
}

TEST_F(SavesAgainstAServer, ANewerDocumentReplacesTheWaitingOne) {
  SeedStandardPage();
  BuildRemote();
  SignIn(Mail, Password);
  StopServer();
  ChangePageAndWaitForTheSave("Erste");
  WaitForReplies();
  ASSERT_FLOAT_EQ(storage->Pending().PauseOf("U1"), 5);
  StartServer();
  // A further change before the retry: its own save, 10 s later, carries both tiles.
  dashboard::BoxManager::allBoxManagers.at(0)->AddLoadedBox(Tile("Zweite"));
  Seconds(1);  // the waiting document is sent and stored meanwhile
  WaitForReplies();
  // The waits add up to 11 s, which covers both the 5 s pause of the failed document and the 10 s
  // delay of the new save.
  Seconds(5);
  WaitForReplies();
  Seconds(5);
  WaitForReplies();
  EXPECT_TRUE(storage->Pending().Empty());
  QuitRemote();
  StopServer();
  backend::ObjectList stored = StoredObjects(Mail, Password);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(TilesIn(stored[0].data), 8u);
}

TEST_F(SavesAgainstAServer, AnUnsentDocumentIsKeptAtQuitAndSentAfterTheNextSignInBeforeTheLoad) {
  SeedStandardPage();
  BuildRemote();
  SignIn(Mail, Password);
  const std::string entity = login->entityId();
  StopServer();
  ChangePageAndWaitForTheSave("Offline");
  WaitForReplies();
  ASSERT_FALSE(storage->Pending().Empty());
  QuitRemote();

  // Kept for this user, owner-only, the password nowhere in it.
  UnsentDocuments unsent(home.Path() / "state/unsent");
  const auto read = unsent.Read(entity);
  ASSERT_TRUE(read.Ok()) << read.Error().message;
  const std::vector<PendingSaves::Document>& kept = *read;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "U1");
  EXPECT_EQ(TilesIn(kept[0].data), 7u);
  EXPECT_EQ(std::filesystem::status(unsent.FileOf(entity)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  StartServer();
  BuildRemote();
  LogCapture log;
  SignIn(Mail, Password);
  EXPECT_TRUE(log.Contains("Sending the layout U1 kept from the last run"));
  ASSERT_EQ(Pages::allPages.size(), 1u);
  EXPECT_EQ(dashboard::BoxManager::allBoxManagers.at(0)->AllManagerBoxes().size(), 7u)
      << "the load brought the layout that was unsent";
  EXPECT_TRUE(storage->Pending().Empty());
  QuitRemote();
  EXPECT_FALSE(std::filesystem::exists(unsent.FileOf(entity))) << "sent, so no longer kept";
}

TEST_F(SavesAgainstAServer, AnotherUsersSignInDoesNotSendTheKeptDocuments) {
  SeedStandardPage();
  BuildRemote();
  Seed("berta@example.de", "andere-1", {});
  SignIn(Mail, Password);
  const std::string entity = login->entityId();
  StopServer();
  ChangePageAndWaitForTheSave("Offline");
  WaitForReplies();
  QuitRemote();

  StartServer();
  BuildRemote();
  LogCapture log;
  SignIn("berta@example.de", "andere-1");
  EXPECT_FALSE(log.Contains("Sending the layout U1 kept from the last run"));
  EXPECT_TRUE(Pages::allPages.empty());
  QuitRemote();
  EXPECT_EQ(
      UnsentDocuments(home.Path() / "state/unsent").Read(entity).ValueOr(std::vector<PendingSaves::Document>()).size(),
      1u)
      << "still kept for its own user";
}

// Item 1: a failed deletion keeps the page's waiting save and its retry; once the server
// is back the newer layout is stored, and the next sign-in shows it (7 tiles, not 6).
TEST_F(SavesAgainstAServer, AFailedDeletionKeepsThePagesWaitingSaveAndItsRetry) {
  SeedStandardPage();
  BuildRemote();
  SignIn(Mail, Password);
  StopServer();
  ChangePageAndWaitForTheSave("Neu");
  WaitForReplies();
  ASSERT_FLOAT_EQ(storage->Pending().PauseOf("U1"), 5);
  LogCapture log;
  dashboard::BoxManager::allBoxManagers.at(0)->RemovePage();
  WaitForReplies();
  EXPECT_TRUE(log.Contains("Page U1 not deleted; it stays"));
  ASSERT_EQ(Names(), std::vector<std::string>{"U1"});
  ASSERT_TRUE(storage->Pending().Of("U1").has_value()) << "the waiting save was dropped by a failed deletion";

  StartServer();
  Seconds(5.1f);  // the retry, as it was before the deletion was asked
  WaitForReplies();
  EXPECT_TRUE(storage->Pending().Empty());
  QuitRemote();
  BuildRemote();
  SignIn(Mail, Password);
  ASSERT_EQ(Names(), std::vector<std::string>{"U1"});
  EXPECT_EQ(dashboard::BoxManager::allBoxManagers.at(0)->AllManagerBoxes().size(), 7u);
}

// A deletion the backend confirms drops exactly that page's waiting save; one that fails
// drops none.
TEST_F(SavesAgainstAServer, AConfirmedDeletionDropsExactlyItsPagesWaitingSave) {
  BuildRemote();
  Seed(Mail, Password,
       {{"U1", std::string(dashboard::StandardLayout)}, {"U2", std::string(dashboard::StandardLayout)}});
  QuitRemote();
  BuildRemote();
  SignIn(Mail, Password);
  ASSERT_EQ(Names(), (std::vector<std::string>{"U1", "U2"}));
  StopServer();
  Seconds(2.5f);
  for (auto* page : dashboard::BoxManager::allBoxManagers) page->AddLoadedBox(Tile("Beide"));
  Seconds(10.2f);
  WaitForReplies();
  ASSERT_TRUE(storage->Pending().Of("U1") && storage->Pending().Of("U2"));

  dashboard::BoxManager::allBoxManagers.at(0)->RemovePage();  // fails: the server is away
  WaitForReplies();
  EXPECT_TRUE(storage->Pending().Of("U1") && storage->Pending().Of("U2")) << "a failed deletion drops none";

  StartServer();
  dashboard::BoxManager::allBoxManagers.at(0)->RemovePage();
  WaitForReplies();
  Settle();
  EXPECT_EQ(Names(), std::vector<std::string>{"U2"});
  EXPECT_FALSE(storage->Pending().Of("U1").has_value()) << "the deleted page's save went with it";
  EXPECT_TRUE(storage->Pending().Of("U2").has_value()) << "the other page's save stays";
  Seconds(10.1f);
  WaitForReplies();
  EXPECT_TRUE(storage->Pending().Empty());
  QuitRemote();
  StopServer();
  backend::ObjectList stored = StoredObjects(Mail, Password);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "U2");
  EXPECT_EQ(TilesIn(stored[0].data), 7u);
}

// The header says when the page is not saved and when it is tried again; a tap on it
// tries at once; the reader hears when the page becomes unsaved and when it is saved.
TEST_F(SavesAgainstAServer, TheHeaderSaysThatThePageIsNotSavedAndATapTriesAgain) {
  SeedStandardPage();
  BuildRemote();
  SignIn(Mail, Password);
  std::vector<std::string> announced;
  runtime->OnAnnounce.Add([&announced](const std::string& text) { announced.push_back(text); });
  auto count = [&announced](const std::string& text) { return std::count(announced.begin(), announced.end(), text); };
  ui::Element& page = dashboard::BoxManager::allBoxManagers.at(0)->GetElement();
  EXPECT_EQ(PageNotice::SaveStateOf(page), "");
  StopServer();
  ChangePageAndWaitForTheSave("Neu");
  WaitForReplies();
  EXPECT_EQ(PageNotice::SaveStateOf(page), "Nicht gespeichert – neuer Versuch in 5 s");
  EXPECT_EQ(page.Find("headerRow/saveState")->Accessible().name, "Nicht gespeichert – neuer Versuch in 5 s");
  Seconds(2.1f);
  EXPECT_EQ(PageNotice::SaveStateOf(page), "Nicht gespeichert – neuer Versuch in 3 s");
  Seconds(3);  // the second try fails too: said once, not at every try
  WaitForReplies();
  EXPECT_EQ(PageNotice::SaveStateOf(page), "Nicht gespeichert – neuer Versuch in 10 s");
  EXPECT_EQ(count(dashboard::BoxManager::NotSavedText), 1);

  StartServer();
  const ui::Rect bounds = page.Find("headerRow/saveState")->WorldBounds();
  const ui::Vec2 at{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  runtime->Input().PointerDown(at);
  runtime->Input().PointerUp(at);
  Frames(1);
  EXPECT_TRUE(storage->Pending().InFlight("U1")) << "the tap sent it at once";
  WaitForReplies();
  EXPECT_TRUE(storage->Pending().Empty());
  EXPECT_EQ(PageNotice::SaveStateOf(page), "");
  EXPECT_EQ(count(dashboard::BoxManager::SavedText), 1);
}

// Item 2 against a remote server (SignedInAppFixture.h).
TEST_F(SavesAgainstAServer, ADeletionConfirmedInTheLastFramesOfTheSaveSpinKeepsThePageGone) {
  ExpectADeletionAroundTheSaveSpinsEndKeepsThePageGone([this] { BuildRemote(); }, [this] { QuitRemote(); });
}

}  // namespace
}  // namespace vornik::pages::testing
