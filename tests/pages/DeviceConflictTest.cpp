// Another device of the same user changes or deletes a page while this app has it open:
// the app's store, based on the version it loaded, is refused by the backend, and the
// page shows the notice until the user chooses. Also what a deletion does to the page's
// saves, and what a quit does to a change whose save has not fired. Through the app's
// screens and the embedded backend; the other device is a client of its own on the same
// database.
#include <nlohmann/json.hpp>

#include "dashboard/LayoutDocument.h"
#include "pages/PageNotice.h"
#include "pages/UnsentDocuments.h"
#include "SignedInAppFixture.h"

namespace vornik::pages::testing {
namespace {

constexpr const char* Mail = "geraete@example.de";
constexpr const char* Password = "zwei-geraete-1";

std::size_t TilesIn(const std::string& document) { return nlohmann::json::parse(document)["heights"].size(); }

// A layout of `tiles` plain tiles, as another device would store it.
std::string LayoutOf(std::size_t tiles) {
  dashboard::CloudBox document;
  for (std::size_t i = 0; i < tiles; ++i) {
    dashboard::AppendTile(document, "Anderes " + std::to_string(i), 980, 200, "Sprites/icon_1",
                          std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{-1, -1, -1, -1}),
                          dashboard::KindStatic, -1);
  }
  return dashboard::ToCompactJson(document);
}

class TwoDevices : public SignedInAppTest {
 protected:
  // A user with the standard page U1 (version 1) signed in here and on the other device.
  void Start(const std::string& address = Mail) {
    mail = address;
    UseEmbedded();
    Build();
    Seed(mail, Password, {{"U1", std::string(dashboard::StandardLayout)}});
    SignIn(mail, Password);
    ASSERT_EQ(Names(), std::vector<std::string>{"U1"});
    other = std::make_unique<backend::EmbeddedBackend>(FastEmbedded(databasePath));
    other->SignIn(
        mail, Password, [this](const backend::EntityKey& k) { otherKey = k; },
        [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
    DrainClient(*other);
    runtime->OnAnnounce.Add([this](const std::string& text) { announced.push_back(text); });
  }
  void Finish() {
    other.reset();
    Quit();
    announced.clear();
  }
  void TearDown() override {
    Finish();
    SignedInAppTest::TearDown();
  }

  // The other device stores or deletes U1, based on `base`.
  void OtherDevice(std::optional<std::string> data, std::int64_t base) {
    backend::StoreEntry entry{"U1", data, !data.has_value(), base};
    other->StoreObjects(
        otherKey, {entry}, [](const backend::StoreResult&) {},
        [](const backend::BackendError& e) { ADD_FAILURE() << e.ToString(); });
    DrainClient(*other);
  }

  dashboard::BoxManager& Page() { return *dashboard::BoxManager::allBoxManagers.at(0); }
  ui::Element& PagePart(const std::string& path) {
    ui::Element* part = Page().GetElement().Find(path);
    EXPECT_NE(part, nullptr) << path;
    return *part;
  }
  void TapPart(const std::string& path) {
    const ui::Rect bounds = PagePart(path).WorldBounds();
    const ui::Vec2 at{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    runtime->Input().PointerDown(at);
    runtime->Input().PointerUp(at);
  }
  // A tile added here, and its save 10 s later with the backend's answer.
  void EditAndSave(const std::string& title) {
    Seconds(2.5f);  // past the loaded page's start guard
    Page().AddLoadedBox(PlainTile(title));
    Seconds(10.2f);
    WaitForReplies();
  }
  std::optional<backend::StoredObject> Stored() {
    for (const auto& object : StoredObjects(mail, Password)) {
      if (object.name == "U1") return object;
    }
    return std::nullopt;
  }
  bool Announced(const std::string& text) const {
    return std::find(announced.begin(), announced.end(), text) != announced.end();
  }

  std::string mail;
  std::unique_ptr<backend::EmbeddedBackend> other;
  backend::EntityKey otherKey;
  std::vector<std::string> announced;
};

TEST_F(TwoDevices, AChangeOnAnotherDeviceOpensTheNoticeAndEachChoiceDoesWhatItSays) {
  struct Case {
    const char* choice;      // the notice's button
    std::size_t tilesAfter;  // on the page and at the backend
    std::int64_t versionAfter;
  };
  // The standard layout has 6 tiles; this device adds two, the other stores 3.
  for (const Case& c : {Case{"noticeFirstButton", 8, 3}, Case{"noticeSecondButton", 3, 2}}) {
    SCOPED_TRACE(c.choice);
    Start(std::string(c.choice) + "@example.de");
    OtherDevice(LayoutOf(3), 1);
    LogCapture log;
    EditAndSave("Hier");

    ASSERT_TRUE(PageNotice::IsOpen(Page().GetElement()));
    EXPECT_EQ(PagePart("pageNotice/noticeText").GetText()->GetText(), PageNotice::ChangedText);
    EXPECT_EQ(PagePart("pageNotice/noticeFirstButton/Label").GetText()->GetText(), "Meine behalten");
    EXPECT_EQ(PagePart("pageNotice/noticeSecondButton/Label").GetText()->GetText(), "Andere übernehmen");
    EXPECT_EQ(PageNotice::SaveStateOf(Page().GetElement()), PageNotice::ChangedStateText);
    EXPECT_TRUE(log.Contains("Layout U1 was changed on another device (version 2)"));
    EXPECT_TRUE(Announced(PageNotice::ChangedText));
    EXPECT_EQ(TilesIn(Stored()->data), 3u) << "the other device's layout was not overwritten";

    // A change while the notice is open waits with the page's save.
    Page().AddLoadedBox(PlainTile("Noch eine"));
    Seconds(10.2f);
    WaitForReplies();
    EXPECT_EQ(Stored()->version, 2) << "nothing is stored while the notice is open";
    EXPECT_TRUE(log.Contains("Layout U1 waits: the page is being deleted or changed on another device"));

    TapPart(std::string("pageNotice/") + c.choice);
    Frames(2);
    WaitForReplies();
    Seconds(11);  // a save the choice might start has come and gone
    WaitForReplies();
    EXPECT_FALSE(PageNotice::IsOpen(Page().GetElement()));
    EXPECT_EQ(PageNotice::SaveStateOf(Page().GetElement()), "");
    EXPECT_EQ(Page().AllManagerBoxes().size(), c.tilesAfter);
    const auto stored = Stored();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(TilesIn(stored->data), c.tilesAfter);
    EXPECT_EQ(stored->version, c.versionAfter);
    EXPECT_EQ(storage->BaseVersionOf("U1"), c.versionAfter);
    EXPECT_TRUE(storage->Pending().Empty());
    Finish();
  }
}

TEST_F(TwoDevices, ADeletionOnAnotherDeviceOpensTheDeletedNotice) {
  struct Case {
    const char* choice;
    bool pageStays;  // here and at the backend, with this device's layout (7 tiles)
  };
  for (const Case& c : {Case{"noticeFirstButton", true}, Case{"noticeSecondButton", false}}) {
    SCOPED_TRACE(c.choice);
    Start(std::string("deleted-") + c.choice + "@example.de");
    OtherDevice(std::nullopt, 1);
    EditAndSave("Hier");

    ASSERT_TRUE(PageNotice::IsOpen(Page().GetElement()));
    EXPECT_EQ(PagePart("pageNotice/noticeText").GetText()->GetText(), PageNotice::DeletedText);
    EXPECT_EQ(PagePart("pageNotice/noticeFirstButton/Label").GetText()->GetText(), "Behalten");
    EXPECT_EQ(PagePart("pageNotice/noticeSecondButton/Label").GetText()->GetText(), "Entfernen");
    EXPECT_EQ(PageNotice::SaveStateOf(Page().GetElement()), PageNotice::DeletedStateText);
    EXPECT_FALSE(Stored().has_value()) << "the late save did not bring the page back";

    TapPart(std::string("pageNotice/") + c.choice);
    Frames(2);
    WaitForReplies();
    Seconds(11);
    WaitForReplies();
    EXPECT_EQ(Names().size(), c.pageStays ? 1u : 0u);
    const auto stored = Stored();
    ASSERT_EQ(stored.has_value(), c.pageStays);
    if (stored) {
      EXPECT_EQ(TilesIn(stored->data), 7u);
      EXPECT_EQ(stored->version, 3) << "made anew after the deletion's version 2";
    }
    EXPECT_TRUE(storage->Pending().Empty());
    Finish();
  }
}

TEST_F(TwoDevices, TheNoticeIsAPanelForTheBackKeyAndTheReader) {
  Start();
  OtherDevice(LayoutOf(3), 1);
  runtime->Input().KeyDown(ui::InputDispatcher::Key::Tab);
  Frames(1);
  ui::Element* focusedBefore = runtime->Input().FocusedControl();
  ASSERT_NE(focusedBefore, nullptr);
  EditAndSave("Hier");
  ui::Element& notice = PagePart("pageNotice");
  ASSERT_TRUE(notice.ActiveSelf());
  EXPECT_EQ(notice.Accessible().role, ui::Role::Dialog);
  EXPECT_EQ(notice.Accessible().name, PageNotice::ChangedText);
  EXPECT_EQ(PagePart("pageNotice/noticeFirstButton").Accessible().name, "Meine behalten");

  // The focus goes into the notice once it stands, to the first control of its order
  // (its close control, top right, then the two choices), as into any panel.
  Frames(30);
  EXPECT_EQ(runtime->Input().FocusedControl(), &PagePart("pageNotice/closeButton"));
  runtime->Input().KeyDown(ui::InputDispatcher::Key::Tab);
  EXPECT_EQ(runtime->Input().FocusedControl(), &PagePart("pageNotice/noticeFirstButton"));

  // The back key closes it without a choice, the focus goes back where it was; the
  // header still tells, and a tap on it opens the notice again.
  ASSERT_TRUE(runtime->Input().Back());
  Frames(30);
  EXPECT_FALSE(notice.ActiveSelf());
  EXPECT_EQ(runtime->Input().FocusedControl(), focusedBefore);
  EXPECT_EQ(PageNotice::SaveStateOf(Page().GetElement()), PageNotice::ChangedStateText);
  EXPECT_EQ(PagePart("headerRow/saveState").Accessible().name, PageNotice::ChangedStateText);
  EXPECT_EQ(Stored()->version, 2) << "closing it chose nothing";
  TapPart("headerRow/saveState");
  Frames(1);
  EXPECT_TRUE(notice.ActiveSelf());
}

// Item 3: a change less than 10 s before the quit, whose save has not fired, is kept and
// stored after the next sign-in.
TEST_F(TwoDevices, AChangeMadeJustBeforeTheQuitIsKeptAndStoredAfterTheNextSignIn) {
  Start();
  const std::string entity = login->entityId();
  Seconds(2.5f);
  Page().AddLoadedBox(PlainTile("Zuletzt"));
  Seconds(0.5f);
  other.reset();
  Quit();

  const auto read = UnsentDocuments(home.Path() / "state/unsent").Read(entity);
  ASSERT_TRUE(read.Ok()) << read.Error().message;
  const auto& kept = read.Value();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(TilesIn(kept[0].data), 7u);
  EXPECT_EQ(kept[0].baseVersion, 1) << "kept with the version it was made on";

  UseEmbedded();
  Build();
  SignIn(Mail, Password);
  ASSERT_EQ(Names(), std::vector<std::string>{"U1"});
  EXPECT_EQ(Page().AllManagerBoxes().size(), 7u);
  EXPECT_EQ(TilesIn(Stored()->data), 7u);
  EXPECT_EQ(Stored()->version, 2);
}

// Two deletions within one round trip: each confirmation removes its own page, and every
// line names its page.
TEST_F(TwoDevices, TwoDeletionsInOneRoundTripEachRemoveTheirOwnPage) {
  UseEmbedded();
  Build();
  Seed("zwei@example.de", Password, {{"A1", LayoutOf(1)}, {"B2", LayoutOf(2)}, {"C3", LayoutOf(3)}});
  SignIn("zwei@example.de", Password);
  ASSERT_EQ(Names(), (std::vector<std::string>{"A1", "B2", "C3"}));
  LogCapture log;
  dashboard::BoxManager::allBoxManagers.at(0)->RemovePage();
  dashboard::BoxManager::allBoxManagers.at(2)->RemovePage();
  WaitForReplies();
  Settle();
  EXPECT_EQ(Names(), std::vector<std::string>{"B2"});
  ExpectAligned();
  EXPECT_TRUE(log.Contains("Delete response: [A1: ok (deleted)]"));
  EXPECT_TRUE(log.Contains("Delete response: [C3: ok (deleted)]"));
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("\"\""), std::string::npos) << line;
  auto stored = StoredObjects("zwei@example.de", Password);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "B2");
}

// Item 2: a deletion confirmed while the page's save spin is in its last frames, or just
// after it ended (SignedInAppFixture.h).
TEST_F(TwoDevices, ADeletionConfirmedInTheLastFramesOfTheSaveSpinKeepsThePageGone) {
  ExpectADeletionAroundTheSaveSpinsEndKeepsThePageGone(
      [this] {
        UseEmbedded();
        Build();
      },
      [this] { Quit(); });
}

}  // namespace
}  // namespace vornik::pages::testing
