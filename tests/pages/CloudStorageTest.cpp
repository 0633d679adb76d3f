// Cloud layout storage through the app's real screens and the embedded backend on a
// temporary SQLite file: sign-in to pages, deleting pages, the leaderboard.
#include <gtest/gtest.h>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "dashboard/LayoutDocument.h"
#include "score/Leaderboard.h"
#include "score/Test.h"
#include "SignedInAppFixture.h"
#include "support/CaseName.h"

namespace vornik::pages::testing {
namespace {

// Follows layouts from stored objects to pages and back, with the real screens running against an
// embedded backend. A typical test chooses the backend, seeds an account, builds the app and signs
// in, then compares the pages in the strip with the objects left in storage. Replies take effect
// when the test waits for them, which lets it look at the state between a request and its answer.
// Failures are provoked by a key that names a foreign entity or by leaving out the sign-in. The
// leaderboard tests press the score panel's buttons and compare its rows, its status text and the
// log.
constexpr const char* Mail = "anna@example.de";
constexpr const char* Password = "richtig-1";
constexpr const char* Invite = "Klicke auf das<br><b>PLUS</b><br>um ein neues Produkt hinzuzufügen.";
constexpr const char* Limit = "Du hast die maximale Anzahl an verfügbaren Produkten erreicht. (5)";

// A layout document of `tiles` static full-width tiles titled "<title> <k>".
std::string Document(int tiles, const std::string& title) {
  dashboard::CloudBox document;
  // Tiles are numbered from 0: three tiles titled "A" become "A 0", "A 1" and "A 2", the names
  // that Titles() reads back from the built page.
  for (int k = 0; k < tiles; ++k) {
    dashboard::AppendTile(document, title + " " + std::to_string(k), 980, 200, "icon_1",
                          std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{-1, -1, -1, -1}),
                          dashboard::KindStatic, -1);
  }
  return dashboard::ToCompactJson(document);
}

// Reads the names from the live boxes of a page, in box order. at() throws for a page that was not
// built, so the test fails there instead of reading past the end.
std::vector<std::string> Titles(std::size_t page) {
  std::vector<std::string> titles;
  for (const dashboard::Box* box : dashboard::BoxManager::allBoxManagers.at(page)->AllManagerBoxes()) {
    titles.push_back(box->BoxName());
  }
  return titles;
}

using CloudStorage = SignedInAppTest;

// The names are seeded out of alphabetical order, so C3, A1, B2 in the strip shows that the pages
// are not sorted by name. The different titles and tile counts show that pages 1 and 2 got their
// own documents.
TEST_F(CloudStorage, SignInBuildsOnePagePerObjectInReplyOrderWithPageZeroInView) {
  UseEmbedded();
  Seed(Mail, Password, {{"C3", Document(1, "C")}, {"A1", Document(3, "A")}, {"B2", Document(2, "B")}});
  Build();
  LogCapture log;
  SignIn(Mail, Password);
  EXPECT_FALSE(At("LoginScreen/login").ActiveSelf());
  EXPECT_EQ(Names(), (std::vector<std::string>{"C3", "A1", "B2"}));
  ExpectAligned();
  ExpectInView(0);
  EXPECT_EQ(Titles(1), (std::vector<std::string>{"A 0", "A 1", "A 2"}));
  EXPECT_EQ(Titles(2), (std::vector<std::string>{"B 0", "B 1"}));
  // The rebuild stores nothing: no save within the next dashboard save delay.
  Seconds(12);
  WaitForReplies();
  EXPECT_EQ(log.Count("Save Icon 1"), 0u);
  EXPECT_EQ(StoredObjects(Mail, Password).size(), 3u);
}

// The limit of five named in the text restricts adding, not loading: all seven stored objects
// become pages, and the limit shows as a disabled add button.
TEST_F(CloudStorage, SevenStoredObjectsGiveSevenPagesAndTheAddSlideShowsTheLimit) {
  UseEmbedded();
  std::vector<std::pair<std::string, std::string>> objects;
  for (int k = 1; k <= 7; ++k) objects.push_back({"P" + std::to_string(k), Document(1, "P")});
  Seed(Mail, Password, objects);
  Build();
  SignIn(Mail, Password);
  EXPECT_EQ(Pages::allPages.size(), 7u);
  ExpectAligned();
  ExpectInView(0);
  // Index -1 stands for the add slide, which has no entry in the page list.
  manager->SlidePageIn(-1);
  Settle();
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Limit);
  EXPECT_FALSE(manager->GetParts().addPageButton->Interactable());
}

// The second load returns the same two objects. A name that already has a page must not get
// another one, and the order and the page in view must stay as they were.
TEST_F(CloudStorage, ARepeatedLoadBuildsNoSecondPage) {
  UseEmbedded();
  Seed(Mail, Password, {{"A1", Document(1, "A")}, {"B2", Document(1, "B")}});
  Build();
  SignIn(Mail, Password);
  storage->LoadJsonPageContent();
  WaitForReplies();
  Settle();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A1", "B2"}));
  ExpectAligned();
  ExpectInView(0);
}

// An empty list is a successful answer, so the strip ends on the add slide with its button
// enabled. A failed load must leave the add slide out.
TEST_F(CloudStorage, AUserWithoutObjectsEndsOnTheAddSlideWithTheInvitation) {
  UseEmbedded();
  Seed(Mail, Password, {});
  Build();
  SignIn(Mail, Password);
  EXPECT_TRUE(Pages::allPages.empty());
  ExpectInView(-1);
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Invite);
  EXPECT_TRUE(manager->GetParts().addPageButton->Interactable());
}

// The bad object sits between two good ones: C3 proves that the load goes on after the rejection,
// and the alignment check that no gap is left in the strip.
TEST_F(CloudStorage, AnUndecodableObjectMakesNoPageAndTheOthersStillCome) {
  UseEmbedded();
  Seed(Mail, Password, {{"A1", Document(1, "A")}, {"BAD", "{\"widths\":[9]}"}, {"C3", Document(2, "C")}});
  Build();
  LogCapture log;
  SignIn(Mail, Password);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A1", "C3"}));
  ExpectAligned();
  bool named = false;
  // Only the start of the line is compared, because the reason for the rejection follows it.
  for (const std::string& line : log.Lines()) named = named || line.starts_with("Layout document BAD rejected: ");
  EXPECT_TRUE(named);
}

// A failed load must not look like an account without pages. It leaves one error line, no page,
// and the add slide's toggle off.
TEST_F(CloudStorage, AFailedLoadLogsTheErrorAndBringsNeitherPagesNorTheAddSlide) {
  UseEmbedded();
  Seed(Mail, Password, {{"A1", Document(1, "A")}});
  Build();
  // Signed in, but the key names an entity that is not the signed-in account's.
  login->SetEntityId("someone-else");
  login->SetEntityType("title_player_account");
  LogCapture log;
  storage->LoadJsonPageContent();
  WaitForReplies();
  Settle();
  std::vector<std::string> lines = log.Lines();
  // Exactly one line is expected, so the failure is reported once; the assertion also guards the
  // access to lines[0].
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Error On Load Data ")) << lines[0];
  EXPECT_TRUE(Pages::allPages.empty());
  EXPECT_FALSE(manager->GetParts().addPage_Toggle->IsOn()) << "the add slide was not brought in";
}

// The wait of 11 s lets the new page's save come due. Without a signed-in user that save must end
// in a log line of its own: no request is pending, and no backend error is logged.
TEST_F(CloudStorage, NothingIsStoredBeforeASignIn) {
  UseEmbedded();
  Build();
  LogCapture log;
  // Setting the number directly bypasses the panel and its check; CreatePage() takes the page's
  // name from it.
  manager->SetCurrentSerialNumber("EARLY1");
  manager->CreatePage();  // behind the sign-in screen, as a script could
  Seconds(11);
  EXPECT_EQ(backendClient->Pending(), 0u);
  EXPECT_TRUE(log.Contains("Layout EARLY1 not stored: nobody is signed in"));
  for (const std::string& line : log.Lines()) EXPECT_FALSE(line.starts_with("Error On Load Data ")) << line;
}

// ---------------------------------------------------------------------------------------
// Deleting

struct DeleteCase {
  std::string name;
  // Position of the page to delete among A1, B2 and C3.
  std::size_t index;
  // Names that must remain, in this order, both in the strip and in the backend.
  std::vector<std::string> left;
};

class DeletingAPage : public SignedInAppTest, public ::testing::WithParamInterface<DeleteCase> {};

// RemovePage() sends the request and notes the name in currentRemovedPage(). The page itself
// leaves the strip when the confirmation is handled, and the note is cleared then too.
TEST_P(DeletingAPage, RemovesItOnlyOnceTheBackendConfirms) {
  UseEmbedded();
  Seed(Mail, Password, {{"A1", Document(1, "A")}, {"B2", Document(2, "B")}, {"C3", Document(3, "C")}});
  Build();
  SignIn(Mail, Password);
  const std::size_t k = GetParam().index;
  // The page behind the deleted one, or null for the last. Comparing the pointer afterwards shows
  // that the same object moved up instead of being rebuilt: with index 1 deleted, C3's manager
  // goes from 2 to 1 and its PageIndex() must follow.
  dashboard::BoxManager* next = k + 1 < 3 ? dashboard::BoxManager::allBoxManagers[k + 1] : nullptr;
  LogCapture log;
  dashboard::BoxManager::allBoxManagers[k]->RemovePage();
  EXPECT_EQ(Pages::allPages.size(), 3u) << "the page stays until the deletion is confirmed";
  EXPECT_EQ(storage->currentRemovedPage(), Names()[k]);
  WaitForReplies();
  Settle();
  EXPECT_EQ(Names(), GetParam().left);
  ExpectAligned();
  // Page 0 is in view afterwards in all three cases, also when page 0 was the one deleted.
  ExpectInView(0);
  EXPECT_EQ(storage->currentRemovedPage(), "");
  if (next != nullptr) {
    EXPECT_EQ(dashboard::BoxManager::allBoxManagers[k], next) << "the next page moved up";
    EXPECT_EQ(next->PageIndex(), static_cast<int>(k));
  }
  ASSERT_FALSE(log.Lines().empty());
  // The reply must be logged ahead of whatever the removal itself writes.
  EXPECT_TRUE(log.Lines()[0].starts_with("Delete response: ")) << log.Lines()[0];
  backend::ObjectList stored = StoredObjects(Mail, Password);
  std::vector<std::string> storedNames;
  for (const auto& object : stored) storedNames.push_back(object.name);
  EXPECT_EQ(storedNames, GetParam().left);
}

// The three positions cover a page with followers only, one with neighbours on both sides and one
// with nothing behind it.
INSTANTIATE_TEST_SUITE_P(Pages, DeletingAPage,
                         ::testing::Values(DeleteCase{"first_of_three", 0, {"B2", "C3"}},
                                           DeleteCase{"middle_of_three", 1, {"A1", "C3"}},
                                           DeleteCase{"last_of_three", 2, {"A1", "B2"}}),
                         vornik::testing::ByName{});

// The page list, the serial numbers and the views must be emptied together. The strip then falls
// back to the add slide with the same invitation that an account without objects gets.
TEST_F(CloudStorage, DeletingTheOnlyPageEndsOnTheAddSlide) {
  UseEmbedded();
  Seed(Mail, Password, {{"ONLY1", Document(2, "O")}});
  Build();
  SignIn(Mail, Password);
  dashboard::BoxManager::allBoxManagers[0]->RemovePage();
  WaitForReplies();
  Settle();
  EXPECT_TRUE(Pages::allPages.empty());
  EXPECT_TRUE(manager->serialNumbers.empty());
  EXPECT_TRUE(manager->allPageViews.empty());
  ExpectInView(-1);
  EXPECT_EQ(manager->GetParts().pageMaxInfo->GetText(), Invite);
  EXPECT_TRUE(StoredObjects(Mail, Password).empty());
}

// The confirmed name must match as a whole. B123 covers the other direction, a page whose name
// contains the deleted one.
TEST_F(CloudStorage, DeletingB12LeavesB1) {
  UseEmbedded();
  // "B1" is part of "B12" and comes later: a part-of-the-name match would take it.
  Seed(Mail, Password, {{"B12", Document(1, "B")}, {"B1", Document(1, "B")}, {"B123", Document(1, "B")}});
  Build();
  SignIn(Mail, Password);
  dashboard::BoxManager::allBoxManagers[0]->RemovePage();
  WaitForReplies();
  Settle();
  EXPECT_EQ(Names(), (std::vector<std::string>{"B1", "B123"}));
  ExpectAligned();
}

TEST_F(CloudStorage, AConfirmationThatFindsNoPageLogsOneLineAndChangesNothing) {
  UseEmbedded();
  Seed(Mail, Password, {{"A1", Document(1, "A")}, {"B2", Document(1, "B")}});
  Build();
  SignIn(Mail, Password);
  // Asked twice before the first answer: the second confirmation finds no page.
  dashboard::BoxManager::allBoxManagers[0]->RemovePage();
  // The page list is unchanged until a reply is handled, so index 0 is still A1 and both requests
  // name it. By the second confirmation B2 has moved to index 0 and must not be taken in its
  // place.
  dashboard::BoxManager::allBoxManagers[0]->RemovePage();
  LogCapture log;
  WaitForReplies();
  Settle();
  EXPECT_EQ(Names(), (std::vector<std::string>{"B2"}));
  ExpectAligned();
  // The line names the page the confirmation was for.
  EXPECT_EQ(log.Count("Deleted object \"A1\" names no page; nothing removed"), 1u);
}

// A refused deletion changes neither side: both pages stay in the strip and both objects stay in
// storage.
TEST_F(CloudStorage, AFailedDeleteLogsTheErrorAndThePageStays) {
  UseEmbedded();
  Seed(Mail, Password, {{"A1", Document(1, "A")}, {"B2", Document(1, "B")}});
  Build();
  SignIn(Mail, Password);
  // Remembered so that the real key can be put back once the refusal has been handled.
  const std::string entity = login->entityId();
  login->SetEntityId("someone-else");  // the backend refuses the request
  LogCapture log;
  dashboard::BoxManager::allBoxManagers[1]->RemovePage();
  WaitForReplies();
  Settle();
  login->SetEntityId(entity);
  std::vector<std::string> lines = log.Lines();
  // The order matters: first the general backend error, then the line that names the page that
  // stays.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("Error On Load Data ")) << lines[0];
  EXPECT_EQ(lines[1], "Page B2 not deleted; it stays");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A1", "B2"}));
  EXPECT_EQ(storage->currentRemovedPage(), "B2") << "kept until the next deletion request";
  EXPECT_EQ(StoredObjects(Mail, Password).size(), 2u);
}

// ---------------------------------------------------------------------------------------
// Leaderboard

// Posts a value of "Score" for each character, from an account of its own.
void PostScores(backend::BackendClient& client, const std::vector<std::pair<std::string, int>>& scores) {
  // The calls are issued without waiting in between, and the single drain at the end completes
  // them. The posts need the session that the sign-in opens, so this order must be kept.
  client.Register({"board@example.de", "board-pass-1", false}, [] {}, {});
  client.SignIn("board@example.de", "board-pass-1", [](const backend::EntityKey&) {}, {});
  for (const auto& [character, value] : scores) {
    client.UpdateCharacterStatistics(
        character, {{"Score", value}}, [] {}, [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
  }
  SignedInAppTest::DrainClient(client);
}

// Picks out the lines made of digits alone, which is how the leaderboard logs its values. The
// empty line is excluded explicitly, because find_first_not_of() returns npos for it as well.
std::vector<std::string> DigitLines(const LogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines()) {
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

// The twelve scores run from 10 to 87 in steps of 7 and are posted in ascending order, so the
// descending list proves sorting. Ten entries end at 24 (k = 2); 17 and 10 drop out.
TEST_F(CloudStorage, TheLeaderboardLogsAtMostTenValuesInOrderAndListsThem) {
  UseEmbedded();
  std::vector<std::pair<std::string, int>> scores;
  for (int k = 0; k < 12; ++k) scores.push_back({"driver-" + std::to_string(k), 10 + 7 * k});
  PostScores(*backendClient, scores);
  Seed(Mail, Password, {});
  Build();
  SignIn(Mail, Password);
  LogCapture log;
  At("scorePanel/bodyScroll/body/leaderboardButton").GetButton()->Click();
  WaitForReplies();
  EXPECT_EQ(DigitLines(log), (std::vector<std::string>{"87", "80", "73", "66", "59", "52", "45", "38", "31", "24"}));
  EXPECT_EQ(log.Lines().size(), 10u) << "one line per entry and nothing else";
  // Rows count from 0 while the printed ranks count from 1, so row9 holds rank 10.
  EXPECT_EQ(At("scorePanel/bodyScroll/body/leaderboard/row0").GetText()->GetText(), "1.  87");
  EXPECT_EQ(At("scorePanel/bodyScroll/body/leaderboard/row9").GetText()->GetText(), "10.  24");
  EXPECT_EQ(At("scorePanel/bodyScroll/body/leaderboard/status").GetText()->GetText(), "");
}

// An empty board logs nothing, but says so on the panel and to a screen reader.
TEST_F(CloudStorage, AnEmptyLeaderboardLogsNothingAndSaysSo) {
  UseEmbedded();
  Seed(Mail, Password, {});
  Build();
  SignIn(Mail, Password);
  std::vector<std::string> announced;
  runtime->OnAnnounce.Add([&announced](const std::string& text) { announced.push_back(text); });
  LogCapture log;
  At("scorePanel/bodyScroll/body/leaderboardButton").GetButton()->Click();
  WaitForReplies();
  // The streamed front() is evaluated only when the expectation fails, and then there is a line to
  // show.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  EXPECT_EQ(At("scorePanel/bodyScroll/body/leaderboard/row0").GetText()->GetText(), "");
  EXPECT_EQ(At("scorePanel/bodyScroll/body/leaderboard/status").GetText()->GetText(), score::Leaderboard::EmptyText);
  // One announcement is expected, with the same text that the panel shows.
  EXPECT_EQ(announced, std::vector<std::string>{score::Leaderboard::EmptyText});
}

TEST_F(CloudStorage, ReadAndPostFailuresLogTheErrorLine) {
  UseEmbedded();
  Build();  // nobody signed in: the backend refuses both
  LogCapture log;
  At("scorePanel/bodyScroll/body/leaderboardButton").GetButton()->Click();
  WaitForReplies();
  // Checked before the post is pressed, because the post's own result replaces this status text.
  EXPECT_EQ(At("scorePanel/bodyScroll/body/leaderboard/status").GetText()->GetText(),
            score::Leaderboard::ReadFailedText);
  At("scorePanel/bodyScroll/body/postScoreButton").GetButton()->Click();
  WaitForReplies();
  std::vector<std::string> lines = log.Lines();
  // One error line for each of the two refused requests, the read and the post.
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("Error On Load Data ")) << line;
  // The panel says that the post (the last press) did not go through.
  EXPECT_EQ(At("scorePanel/bodyScroll/body/leaderboard/status").GetText()->GetText(),
            score::Leaderboard::PostFailedText);
}

TEST_F(CloudStorage, PostingSendsThePublishedTotalForTheUsersOwnCharacter) {
  UseEmbedded();
  Seed(Mail, Password, {});
  Build();
  SignIn(Mail, Password);
  // A total above zero is required first, so that the comparison at the end cannot be met by a
  // score that was never published.
  ASSERT_GT(score::Test::totalScore, 0) << "the demo driver published its score";
  LogCapture log;
  At("scorePanel/bodyScroll/body/postScoreButton").GetButton()->Click();
  WaitForReplies();
  EXPECT_TRUE(log.Contains("Score posted"));
  EXPECT_EQ(At("scorePanel/bodyScroll/body/leaderboard/status").GetText()->GetText(), score::Leaderboard::PostedText);
  // The board is read back through the client rather than the panel, so the check covers what was
  // stored. The callback fills this vector while Drain() runs.
  std::vector<backend::LeaderboardEntry> board;
  backendClient->ReadLeaderboard(
      "Score", 0, 10, [&board](const auto& entries) { board = entries; },
      [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
  Drain();
  ASSERT_EQ(board.size(), 1u);
  // The score is filed under the signed-in user's entity id, which serves as the character id
  // here.
  EXPECT_EQ(board[0].characterId, login->entityId());
  EXPECT_EQ(board[0].value, score::Test::totalScore);
}

}  // namespace
}  // namespace vornik::pages::testing
