// The row-flow layout, the debounced save, the start guard, the pull-to-refresh lock and
// the swipe recording of a real dashboard on the headless runtime.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dashboard/DashboardScene.h"
#include "platform/log/Log.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/InputDispatcher.h"

namespace vornik::dashboard {
namespace {

using testing::DashboardScene;
using testing::Record;

// What a page without tiles is stored as: each list present and empty. It is compared as text, so
// the order of the keys matters.
constexpr const char* EmptyDocument =
    R"({"widths":[],"heights":[],"icons":[],"names":[],"boxData":[],"types":[],"colors":[]})";

// Each case lists tile sizes and the places the flow must give them. The container is 1080 wide,
// and both the space above the first row and the space below the last one are 680 high.
TEST(RowFlowTest, PositionsAndContainerHeight) {
  struct Size {
    float w, h;
  };
  struct Case {
    const char* what;
    float padding;
    std::vector<Size> tiles;
    // y grows upwards and is measured from the top, so places further down are more negative.
    std::vector<ui::Vec2> positions;  // top-left from the container's top-left
    float height;
  };
  const std::vector<Size> standard = {{980, 400}, {980, 200}, {980, 400}, {980, 400}, {980, 400}, {980, 400}};
  // With padding 50 a 400 high row moves the next one down by 450: -680, -1130. The height is the
  // last row's depth plus a tile height plus 680: 2730 + 400 + 680 = 3810. That tile height is the
  // last tile's own, so 400 beside a final 200 gives 680 + 200 + 680 = 1560. Four quarters fill a
  // row exactly: 4 * 207.5 + 3 * 50 = 980. With padding 20 the second half sits at 20 + 465 + 50 =
  // 535 and the next row at -680 - 200 - 20 = -900.
  const Case cases[] = {
      {"the standard layout, a row each",
       50,
       standard,
       {{50, -680}, {50, -1130}, {50, -1380}, {50, -1830}, {50, -2280}, {50, -2730}},
       3810},
      {"two halves then a full tile",
       50,
       {{465, 200}, {465, 200}, {980, 400}},
       {{50, -680}, {565, -680}, {50, -930}},
       2010},
      {"no tiles", 50, {}, {}, 1360},
      {"one short tile", 50, {{980, 200}}, {{50, -680}}, 1560},
      {"four quarters fill a row, the fifth begins the next",
       50,
       {{207.5f, 200}, {207.5f, 200}, {207.5f, 200}, {207.5f, 200}, {207.5f, 200}},
       {{50, -680}, {307.5f, -680}, {565, -680}, {822.5f, -680}, {50, -930}},
       1810},
      {"three quarters beside a quarter", 50, {{722.5f, 400}, {207.5f, 200}}, {{50, -680}, {822.5f, -680}}, 1560},
      {"a first tile wider than W - 2p begins a row before itself", 50, {{1000, 200}}, {{50, -930}}, 1810},
      {"a short tile beside a tall one leaves the row 400 high",
       50,
       {{465, 200}, {465, 400}, {980, 200}},
       {{50, -680}, {565, -680}, {50, -1130}},
       2010},
      {"a row of short tiles is 200 high",
       50,
       {{465, 200}, {465, 200}, {980, 200}},
       {{50, -680}, {565, -680}, {50, -930}},
       1810},
      {"a short last tile beside a tall one counts 200", 50, {{465, 400}, {465, 200}}, {{50, -680}, {565, -680}}, 1560},
      {"a narrow tile never moves up into an earlier row",
       50,
       {{722.5f, 200}, {465, 200}, {207.5f, 200}},
       {{50, -680}, {50, -930}, {565, -930}},
       1810},
      {"a smaller padding", 20, {{465, 200}, {465, 200}, {980, 400}}, {{20, -680}, {535, -680}, {20, -900}}, 1980},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DashboardScene scene;
    // Set before the tiles, since adding a tile already lays the page out.
    scene.manager->SetBoxPadding(c.padding);
    for (const auto& t : c.tiles) scene.manager->AddLoadedBox(Record(t.w, t.h));
    scene.manager->SortBoxes();  // a re-flow gives the same places; with no tile it is the only one
    // Fatal, because the loop below uses the same index for tiles, positions and sizes.
    ASSERT_EQ(scene.manager->AllManagerBoxes().size(), c.positions.size());
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
      ui::Element& view = *scene.Tile(i).BoxTransform();
      // Exact comparison is fine here: the expected places are whole or half numbers, which a
      // float holds without rounding. Pivot and anchor at (0, 1) are what make the position a
      // top-left offset.
      EXPECT_EQ(view.AnchoredPosition(), c.positions[i]) << "tile " << i;
      EXPECT_EQ(view.Pivot(), ui::Vec2(0, 1));
      EXPECT_EQ(view.AnchorMin(), ui::Vec2(0, 1));
      EXPECT_EQ(view.SizeDelta(), ui::Vec2(c.tiles[i].w, c.tiles[i].h));
    }
    EXPECT_EQ(scene.Container().LocalRect().height, c.height);
    EXPECT_EQ(scene.Container().LocalRect().width, 1080.0f);
    EXPECT_EQ(scene.Container().LocalRect().x, 0.0f);
  }
}

// Checks the same place through world bounds, independent of anchors and pivots. As y grows
// upwards, the distance from the top is the difference of the upper edges, not of y.
TEST(RowFlowTest, WorldPositionOfATileFollowsTheContainersTopLeft) {
  DashboardScene scene;
  scene.manager->AddLoadedBox(Record(465, 200));
  scene.manager->AddLoadedBox(Record(465, 200));
  ui::Rect container = scene.Container().WorldBounds();
  ui::Rect tile = scene.Tile(1).BoxTransform()->WorldBounds();
  EXPECT_EQ(tile.x - container.x, 565.0f);
  EXPECT_EQ(container.yMax() - tile.yMax(), 680.0f);
  EXPECT_EQ(tile.width, 465.0f);
}

// The save waits for ten quiet seconds. The changes come 5 s apart, so the first check is 14.9 s
// after the first change but 9.9 s after the second, and 0.2 s more completes the wait.
TEST(SaveTriggerTest, TwoChangesFiveSecondsApartGiveOneSaveTenSecondsAfterTheSecond) {
  DashboardScene scene;
  scene.manager->SetBoxManagerLayoutName("S1");
  scene.Frames(1);
  scene.manager->AddLoadedBox(Record(980, 200));
  scene.Seconds(5);
  scene.manager->AddLoadedBox(Record(980, 400));
  scene.Seconds(9.9f);
  EXPECT_TRUE(scene.backend.stores.empty()) << "the second change restarted the wait";
  // The symbol is fully visible for as long as a save is pending.
  EXPECT_EQ(scene.manager->GetParts().saveSymbolFade->Alpha(), 1.0f);
  scene.Seconds(0.2f);
  ASSERT_EQ(scene.backend.stores.size(), 1u);
  // The stored text holds classes, not pixels: width 980 becomes 3, and heights 200 and 400 become
  // 0 and 1. The lists run in tile order, one entry per tile, with four slots each.
  EXPECT_EQ(scene.backend.stores[0].entries[0].data,
            std::string(R"({"widths":[3,3],"heights":[0,1],"icons":[0,0],"names":["Tile","Tile"],)"
                        R"("boxData":[{"dI":[-1,-1,-1,-1]},{"dI":[-1,-1,-1,-1]}],"types":[-1,-1],"colors":[-1,-1]})"));
  // Twice the waiting time without a change: the finished save must not start another one.
  scene.Seconds(20);
  EXPECT_EQ(scene.backend.stores.size(), 1u);
  EXPECT_EQ(scene.manager->GetParts().saveSymbolFade->Alpha(), 0.0f) << "faded out after the save";
}

TEST(SaveTriggerTest, SaveSymbolSpinsTenTurns) {
  DashboardScene scene;
  scene.Frames(1);
  // The difference is what counts, so the symbol may start at any angle. Ten turns are 10 * 360 =
  // 3600 degrees, which shows only because the angle is not wrapped at 360.
  float before = scene.manager->GetParts().saveSymbol->RotationZ();
  scene.manager->AddLoadedBox(Record(980, 200));
  scene.Seconds(10.2f);
  EXPECT_FLOAT_EQ(scene.manager->GetParts().saveSymbol->RotationZ() - before, 3600.0f);
}

// The guard keeps a page loaded from the backend from being written straight back while its tiles
// are being added.
TEST(SaveTriggerTest, LoadedPageDoesNotSaveDuringItsFirstTwoSeconds) {
  DashboardScene scene;
  // Marks the page as loaded. It has to come before the tiles, whose adding counts as a change.
  scene.manager->SetIsStarted(true);
  for (int i = 0; i < 3; ++i) scene.manager->AddLoadedBox(Record(980, 400));
  scene.Seconds(1);
  ASSERT_TRUE(scene.manager->IsStarted());
  scene.Tile(0).RemoveBox();
  // Longer than the ten second wait, so a save that had merely been put off until the guard ended
  // would show up here.
  scene.Seconds(15);
  EXPECT_TRUE(scene.backend.stores.empty()) << "a change 1 s after creation is not saved";
  EXPECT_FALSE(scene.manager->IsStarted());
  EXPECT_GT(scene.manager->Inspect().saving.startTimer, 2.0f);

  scene.manager->AddLoadedBox(Record(980, 200));
  scene.Seconds(10.2f);
  ASSERT_EQ(scene.backend.stores.size(), 1u);
  auto parsed = ParseCloudBox(*scene.backend.stores[0].entries[0].data);
  ASSERT_TRUE(parsed.document);
  // Three loaded, one removed, one added. The removal was not saved at the time, but a save writes
  // the whole page, so it is included now.
  EXPECT_EQ(parsed.document->TileCount(), 3u);
}

TEST(SaveTriggerTest, RemovingTheLastTileSavesAnEmptyDocument) {
  DashboardScene scene;
  scene.Frames(1);
  scene.manager->AddLoadedBox(Record(980, 400));
  scene.Frames(1);
  // The tile leaves the list and the container shrinks to 2 * 680 = 1360 at once. Its view stays a
  // child until the frame ends, hence the extra frame before the children are counted.
  scene.Tile(0).RemoveBox();
  EXPECT_TRUE(scene.manager->AllManagerBoxes().empty());
  EXPECT_EQ(scene.Container().LocalRect().height, 1360.0f);
  scene.Frames(1);
  EXPECT_EQ(scene.Container().ChildCount(), 0u) << "the view is destroyed at the end of the frame";
  scene.Seconds(10.2f);
  ASSERT_EQ(scene.StoredTexts().size(), 1u);
  EXPECT_EQ(scene.StoredTexts()[0], EmptyDocument);
}

// Built on a bare runtime because DashboardScene connects cloud storage to its page. Without a
// listener the save ends in a log line, yet the symbol must not stay on the screen.
TEST(SaveTriggerTest, NoSaveWithoutCloudStorageButTheSymbolStillFades) {
  ui::Runtime runtime;
  LogCapture log;
  auto& page = runtime.Instantiate(screens::DashboardTemplate(), runtime.Root(), "page");
  auto* manager = page.GetComponent<BoxManager>();
  ASSERT_EQ(manager->OnSaveWanted.Count(), 0u) << "no cloud storage listens";
  manager->AddLoadedBox(Record(980, 200));
  // 700 frames are about 11.7 s: the ten second wait and time for the fade.
  for (int i = 0; i < 700; ++i) runtime.Step(1.0f / 60);
  // The layout's name stands between the two spaces; this page was given none.
  EXPECT_TRUE(log.Contains("No cloud storage; layout of  not saved"));
  EXPECT_EQ(manager->GetParts().saveSymbolFade->Alpha(), 0.0f);
}

TEST(RefreshLockTest, PullPastTheTopRefreshesAtMostOncePerTenSeconds) {
  DashboardScene scene;
  LogCapture log;
  scene.manager->AddLoadedBox(Record(980, 400));
  // The lock starts closed and opens with the first frame, so a pull before that has no effect.
  EXPECT_FALSE(scene.manager->Inspect().carData.canRefresh) << "closed until the dashboard starts";
  scene.Frames(1);
  EXPECT_TRUE(scene.manager->Inspect().carData.canRefresh);
  // With no HTTP client, each attempt to ask the car logs this line, so counting it counts the
  // requests. Adding the tile and starting have logged some already, which is why the checks
  // compare with `requests`.
  const std::string request = "No HTTP client; car data not requested";
  const std::size_t requests = log.Count(request);

  scene.manager->RefreshPage({0, 1.0f});
  EXPECT_EQ(log.Count(request), requests) << "y must exceed 1";
  scene.manager->RefreshPage({0, 1.2f});
  EXPECT_FALSE(scene.manager->Inspect().carData.canRefresh);
  EXPECT_EQ(log.Count(request), requests + 1) << "one re-flow, one request";
  scene.Seconds(5);
  // This refused pull must not restart the wait either: the lock still opens 10.1 s after the
  // first pull, at 5 + 4.9 + 0.2.
  scene.manager->RefreshPage({0, 1.5f});
  EXPECT_EQ(log.Count(request), requests + 1) << "locked";
  scene.Seconds(4.9f);
  EXPECT_FALSE(scene.manager->Inspect().carData.canRefresh);
  scene.Seconds(0.2f);
  EXPECT_TRUE(scene.manager->Inspect().carData.canRefresh);
  // Back at zero, so the next lock lasts its full ten seconds.
  EXPECT_EQ(scene.manager->Inspect().carData.refreshTimer, 0.0f);
  scene.manager->RefreshPage({0, 1.5f});
  EXPECT_EQ(log.Count(request), requests + 2);
}

// Drives the same refresh through real pointer input, to cover the path from the drag to
// RefreshPage that the direct calls skip.
TEST(RefreshLockTest, PullingThePageDownByPointerRefreshes) {
  DashboardScene scene;
  LogCapture log;
  for (int i = 0; i < 6; ++i) scene.manager->AddLoadedBox(Record(980, 400));
  scene.Frames(1);
  const std::size_t before = log.Count("No HTTP client; car data not requested");
  auto& input = scene.runtime.Input();
  input.PointerDown({540, 1200});  // y grows upwards: pulling the page down lowers y
  // Eleven moves of 50 with a frame after each, so that the drag is handled step by step, as from
  // a finger. The first move repeats the point of the press.
  for (float y = 1200; y >= 700; y -= 50) {
    input.PointerMove({540, y});
    scene.Frames(1);
  }
  input.PointerUp({540, 700});
  EXPECT_FALSE(scene.manager->Inspect().carData.canRefresh);
  // One request for the whole drag: the first refresh closes the lock, and later positions past
  // the top find it closed.
  EXPECT_EQ(log.Count("No HTTP client; car data not requested"), before + 1);
}

TEST(SwipeTest, DragStartAndEndRecordThePointerX) {
  DashboardScene scene;
  for (int i = 0; i < 3; ++i) scene.manager->AddLoadedBox(Record(980, 400));
  scene.Frames(1);
  auto& input = scene.runtime.Input();
  input.PointerDown({900, 1200});
  // The first move is already at 880, so a recorded start of 900 proves that the point of the
  // press is kept, not the place where the drag was noticed.
  for (float x = 880; x >= 400; x -= 40) {
    input.PointerMove({x, 1200});
    scene.Frames(1);
  }
  input.PointerUp({400, 1200});
  EXPECT_EQ(scene.manager->Inspect().page.posX_Start, 900.0f);
  EXPECT_EQ(scene.manager->Inspect().page.posX_End, 400.0f);
}

// The page reports a swipe and does not act on it. The listener gets the page itself, so one
// handler can serve several pages; index 3 shows that the right one is passed.
TEST(SwipeTest, DragEndHandsTheTravelToPageNavigation) {
  DashboardScene scene;
  scene.manager->SetPageIndex(3);
  std::vector<std::pair<int, float>> heard;
  scene.manager->OnSwipeEnded.Add(
      [&heard](BoxManager& swiped, float travel) { heard.emplace_back(swiped.PageIndex(), travel); });
  scene.Frames(1);
  auto& input = scene.runtime.Input();
  // Eight equal steps with a frame after each, then release at the end point. The travel is start
  // minus end: 900 - 400 = 500 and 300 - 650 = -350. The second drag also shows that nothing is
  // left over from the first.
  auto drag = [&](float from, float to) {
    input.PointerDown({from, 1200});
    for (int i = 1; i <= 8; ++i) {
      input.PointerMove({from + (to - from) * static_cast<float>(i) / 8, 1200});
      scene.Frames(1);
    }
    input.PointerUp({to, 1200});
  };
  drag(900, 400);
  drag(300, 650);
  // Leftward travel counts positive; page navigation decides what a travel means.
  EXPECT_EQ(heard, (std::vector<std::pair<int, float>>{{3, 500.0f}, {3, -350.0f}}));
}

// Removal is a request to whoever listens. The page must keep its tiles and stay active, because
// the deletion may still fail.
TEST(PageRemovalTest, RemovePageAsksForTheDeletionOfItsDocumentAndChangesNothing) {
  DashboardScene scene;
  scene.manager->SetBoxManagerLayoutName("DEL42");
  scene.manager->AddLoadedBox(Record(980, 400));
  std::vector<std::vector<backend::StoreEntry>> wanted;
  scene.manager->OnPageRemovalWanted.Add(
      [&wanted](const std::vector<backend::StoreEntry>& entries) { wanted.push_back(entries); });
  scene.manager->RemovePage();
  ASSERT_EQ(wanted.size(), 1u);
  ASSERT_EQ(wanted[0].size(), 1u);
  EXPECT_EQ(wanted[0][0].name, "DEL42");
  EXPECT_TRUE(wanted[0][0].deleteFlag);
  // A deletion carries no data at all, unlike a page that was merely emptied, which is stored as a
  // document with empty lists.
  EXPECT_FALSE(wanted[0][0].data.has_value());
  EXPECT_EQ(scene.manager->AllManagerBoxes().size(), 1u) << "the page goes only once the deletion is confirmed";
  EXPECT_TRUE(scene.page->ActiveSelf());
}

TEST(PageRemovalTest, WithoutCloudStorageNothingIsAskedForAndALineIsLogged) {
  DashboardScene scene;
  // A dashboard that cloud storage does not watch (the scene's own one is watched).
  ui::Element& lone = scene.runtime.Instantiate(screens::DashboardTemplate(), scene.runtime.Root(), "lone");
  BoxManager& unwatched = *lone.GetComponent<BoxManager>();
  unwatched.SetBoxManagerLayoutName("DEL43");
  LogCapture log;
  // With no listener the call ends in the log line. The scene's own page is watched, so its
  // backend would show a deletion sent by mistake.
  unwatched.RemovePage();
  EXPECT_TRUE(log.Contains("No cloud storage; page DEL43 not removed"));
  EXPECT_TRUE(scene.backend.stores.empty());
}

// Tiles are drawn from exactly four slots, so a shorter record is refused before a tile exists.
TEST(BoxManagerTest, ARecordWithFewerThanFourSlotsMakesNoTile) {
  DashboardScene scene;
  LogCapture log;
  scene.manager->AddLoadedBox(Record(980, 400, {1, 2}));
  // A null record takes the same way out as a short one: no tile, and the same log line, which
  // makes two in all.
  scene.manager->AddLoadedBox(nullptr);
  EXPECT_TRUE(scene.manager->AllManagerBoxes().empty());
  EXPECT_EQ(log.Count("Tile record without four data slots, not added"), 2u);
}

}  // namespace
}  // namespace vornik::dashboard
