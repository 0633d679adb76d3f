// The tile catalogue, the layout document's JSON form (writing, reading, rejecting) and
// the save and rebuild path through the real dashboard and cloud-storage controller.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dashboard/DashboardScene.h"
#include "dashboard/LayoutDocument.h"
#include "pages/Pages.h"
#include "platform/log/Log.h"

namespace vornik::dashboard {
namespace {

using testing::DashboardScene;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Record;

// Stored documents hold positions in these tables, not the sizes, colours or names themselves.
// Reordering a table or inserting into it would change what saved pages show, so the positions are
// pinned here along with the values.
TEST(BoxDataTest, TablesAndReverseLookups) {
  EXPECT_THAT(BoxData::XSize(), ElementsAre(207.5f, 465.0f, 722.5f, 980.0f));
  EXPECT_THAT(BoxData::YSize(), ElementsAre(200.0f, 400.0f));
  EXPECT_EQ(BoxData::AColors()[0], ui::Color::Rgba8(66, 135, 245));
  EXPECT_EQ(BoxData::AColors()[3], ui::Color::Rgba8(245, 66, 135));
  ASSERT_EQ(BoxData::SpriteNames().size(), 11u);
  EXPECT_EQ(BoxData::SpriteNames()[0], "icon_1");
  // The first ten names run from icon_1 to icon_10, so icon_N stands at N - 1, and icon_0 comes
  // last. That is why icon_10 is found at 9 and icon_0 at 10.
  EXPECT_EQ(BoxData::SpriteNames()[10], "icon_0");
  EXPECT_EQ(BoxData::IndexOfSprite("icon_10"), 9);
  EXPECT_EQ(BoxData::IndexOfSprite("icon_0"), 10);
  // The lookups match exactly and answer -1 otherwise: a capital letter is enough to miss a name,
  // and 722.0 is not rounded to the nearby 722.5.
  EXPECT_EQ(BoxData::IndexOfSprite("Icon_1"), -1);
  EXPECT_EQ(BoxData::IndexOfWidth(722.5f), 2);
  EXPECT_EQ(BoxData::IndexOfWidth(722.0f), -1);
  EXPECT_EQ(BoxData::IndexOfHeight(400.0f), 1);
  EXPECT_EQ(BoxData::IndexOfHeight(300.0f), -1);
}

// Two sets are made so that they can be compared with each other: equal contents are not enough,
// the slot arrays must also be separate objects.
TEST(BoxDataTest, NineFreshReadyMadeRecords) {
  auto first = MakePremadeBoxes();
  auto second = MakePremadeBoxes();
  ASSERT_EQ(first.size(), 9u);
  struct Expected {
    const char* name;
    const char* icon;
    float height;
    int type;
    int color;
    std::vector<int32_t> slots;
  };
  // The rows are matched by position, so the order of the ready-made records is fixed too. The
  // kinds cover -1 to 7 once each, and only the third record has a colour of its own.
  const Expected expected[] = {
      {"Navigation", "icon_4", 400, 0, -1, {3, -1, -1, -1}}, {"Dein Auto", "icon_2", 400, -1, -1, {0, 1, 2, 5}},
      {" ", "icon_3", 400, 1, 1, {-1, -1, -1, -1}},          {" ", "icon_6", 200, 6, -1, {-1, -1, -1, -1}},
      {" ", "icon_1", 200, 2, -1, {-1, -1, -1, -1}},         {"Vornik Score", "icon_5", 400, 4, -1, {-1, -1, -1, -1}},
      {" ", "icon_0", 200, 5, -1, {-1, -1, -1, -1}},         {" ", "icon_6", 400, 3, -1, {-1, -1, -1, -1}},
      {" ", "icon_9", 200, 7, -1, {-1, -1, -1, -1}},
  };
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE("ready-made tile " + std::to_string(i) + " (" + expected[i].icon + ", kind " +
                 std::to_string(expected[i].type) + ")");
    EXPECT_EQ(first[i]->width, 980.0f);
    EXPECT_EQ(first[i]->boxName, expected[i].name);
    EXPECT_EQ(first[i]->spritePath, expected[i].icon);
    EXPECT_EQ(first[i]->height, expected[i].height);
    EXPECT_EQ(first[i]->type, expected[i].type);
    EXPECT_EQ(first[i]->color, expected[i].color);
    EXPECT_EQ(*first[i]->boxData, expected[i].slots);
    // This compares the pointers, not the numbers behind them. With a shared array, a slot changed
    // on one dashboard would change on the other as well.
    EXPECT_NE(first[i]->boxData, second[i]->boxData) << "each dashboard gets its own records";
  }
}

// Takes the built-in layout the whole way: text to columns, columns to records, and columns back
// to text. AsIs is used so that an icon of -1 in the built-in text would fail the test instead of
// quietly turning into icon_0.
TEST(LayoutDocumentTest, StandardLayoutDecodesToSixTilesAndEncodesBackExactly) {
  auto parsed = ParseCloudBox(StandardLayout);
  ASSERT_TRUE(parsed.document) << parsed.error;
  auto decoded = DecodeRecords(*parsed.document, IconRule::AsIs);
  ASSERT_TRUE(decoded.error.empty()) << decoded.error;
  ASSERT_EQ(decoded.records.size(), 6u);
  // The names follow from the stored positions: icon_6 is position 5, icon_1 is position 0.
  // Likewise height 400 is position 1 and height 200 is position 0.
  const char* icons[] = {"icon_6", "icon_1", "icon_2", "icon_5", "icon_4", "icon_3"};
  const float heights[] = {400, 200, 400, 400, 400, 400};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(decoded.records[i]->spritePath, icons[i]);
    EXPECT_EQ(decoded.records[i]->height, heights[i]);
    EXPECT_EQ(decoded.records[i]->width, 980.0f);
    // Pointer equality again: decoding does not copy the slots, so a write through a record's
    // array would also change the parsed document.
    EXPECT_EQ(decoded.records[i]->boxData, parsed.document->boxData[i].dI) << "records refer to the decoded arrays";
  }
  EXPECT_EQ(decoded.records[2]->boxName, "Mein Auto");
  EXPECT_EQ(*decoded.records[2]->boxData, (std::vector<int32_t>{5, 2, 1, 0}));
  EXPECT_EQ(decoded.records[5]->color, 1);
  // The comparison is byte for byte, so StandardLayout has to stay in the writer's own form:
  // compact, with the members in the writer's order and the same escapes.
  EXPECT_EQ(ToCompactJson(*parsed.document), StandardLayout);
}

// A page without tiles is a valid document, but its seven members must still be present. Leaving
// one out is refused, as the rejection cases further down show for "colors".
TEST(LayoutDocumentTest, EmptyDocumentIsSevenEmptyArrays) {
  EXPECT_EQ(ToCompactJson(CloudBox{}),
            R"({"widths":[],"heights":[],"icons":[],"names":[],"boxData":[],"types":[],"colors":[]})");
  auto parsed = ParseCloudBox(ToCompactJson(CloudBox{}));
  ASSERT_TRUE(parsed.document);
  EXPECT_TRUE(DecodeRecords(*parsed.document, IconRule::SubstituteMissing).records.empty());
}

TEST(LayoutDocumentTest, TitlesEscapeAndReadBackUnchanged) {
  struct Case {
    std::string title;
    std::string json;  // as it stands in the text
    std::string readBack;
  };
  // Bytes that are not valid UTF-8 are replaced one by one: \xff starts no character and the final
  // \xc3 lacks its second byte, which gives two U+FFFD. ED A0 80 would be a surrogate, so it gives
  // three. ED 9F BF is U+D7FF, the last code point before the surrogates, and passes unchanged.
  // Valid text such as "€" is written raw, not as an escape.
  const Case cases[] = {
      {R"(Say "hi")", R"("Say \"hi\"")", R"(Say "hi")"},
      {R"(C:\Auto\)", R"("C:\\Auto\\")", R"(C:\Auto\)"},
      {"a\nb\tc\r\b\f", R"("a\nb\tc\r\b\f")", "a\nb\tc\r\b\f"},
      {std::string("x\x01y\x1f", 4), R"("x\u0001y\u001f")", std::string("x\x01y\x1f", 4)},
      {"Grüße °C €", "\"Grüße °C €\"", "Grüße °C €"},
      {"bad\xff\xc3", R"("bad\ufffd\ufffd")", "bad\xef\xbf\xbd\xef\xbf\xbd"},
      {"x\xED\xA0\x80y", R"("x\ufffd\ufffd\ufffdy")", "x\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdy"},
      {"\xED\x9F\xBF", "\"\xED\x9F\xBF\"", "\xED\x9F\xBF"},
      {"/</script>", R"("/</script>")", "/</script>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    CloudBox document;
    AppendTile(document, c.title, 980, 400, "icon_1", std::make_shared<std::vector<int32_t>>(4, -1), -1, -1);
    std::string text = ToCompactJson(document);
    // The brackets belong to the pattern, so the escaped title must be the whole column, with
    // nothing before or after it.
    EXPECT_THAT(text, HasSubstr("\"names\":[" + c.json + "]"));
    auto parsed = ParseCloudBox(text);
    ASSERT_TRUE(parsed.document) << parsed.error;
    EXPECT_EQ(parsed.document->names[0], c.readBack);
  }
}

// For tile "a", 465 is width position 1, 200 is height position 0 and icon_10 is icon position 9.
// Tile "b" has a width, height and icon that are in no table, so all three become -1. Kind and
// colour are already numbers and are written as given.
TEST(LayoutDocumentTest, WriterStoresTablePositionsAndMinusOneOutsideThem) {
  CloudBox document;
  auto slots = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{2, 0, -1, -1});
  AppendTile(document, "a", 465, 200, "icon_10", slots, -1, 3);
  AppendTile(document, "b", 500, 300, "my_icon", slots, 7, -1);
  EXPECT_EQ(ToCompactJson(document),
            R"({"widths":[1,-1],"heights":[0,-1],"icons":[9,-1],"names":["a","b"],)"
            R"("boxData":[{"dI":[2,0,-1,-1]},{"dI":[2,0,-1,-1]}],"types":[-1,7],"colors":[3,-1]})");
  // Both tiles were given the same array, and the document keeps the pointer. A change to the
  // slots after AppendTile but before ToCompactJson would therefore show up in the text.
  EXPECT_EQ(document.boxData[0].dI, slots) << "the document refers to the tile's array";
}

// Members are found by name, not by order, and unknown ones are skipped both at the top level and
// inside a "boxData" entry. Writing the result again gives the usual order without them, so
// "extra" and "note" do not survive a load and save.
TEST(LayoutDocumentTest, ReaderAcceptsWhiteSpaceMemberOrderAndUnknownMembers) {
  const std::string text = R"(
    { "colors" : [ -1 ], "types":[ 0 ], "extra": {"x": [1, 2]},
      "boxData": [ { "dI": [ 3, -1, -1, -1 ], "note": true } ],
      "names": [ "Navigation" ], "icons": [ 3 ], "heights": [ 1 ], "widths": [ 3 ] }
  )";
  auto parsed = ParseCloudBox(text);
  ASSERT_TRUE(parsed.document) << parsed.error;
  EXPECT_EQ(ToCompactJson(*parsed.document),
            R"({"widths":[3],"heights":[1],"icons":[3],"names":["Navigation"],"boxData":[{"dI":[3,-1,-1,-1]}],)"
            R"("types":[0],"colors":[-1]})");
}

// The reader is a JSON reader of its own: what JSON allows must be read, what it does not
// allow must be refused, around a valid one-tile document.
TEST(LayoutDocumentTest, ReaderFollowsJsonToTheLetter) {
  // Both arguments are pasted in as raw JSON. The title brings its own quotes, and the extra text
  // goes right before the closing brace, so it must bring its own leading comma. A lone ","
  // therefore makes the trailing-comma case.
  auto document = [](const std::string& title, const std::string& extra) {
    return R"({"widths":[3],"heights":[1],"icons":[3],"names":[)" + title +
           R"(],"boxData":[{"dI":[3,-1,-1,-1]}],"types":[0],"colors":[-1])" + extra + "}";
  };
  struct Case {
    const char* what;
    std::string text;
    const char* title;  // the title read, or nullptr when the text must be refused
  };
  // The pair d83d de97 combines to U+1F697, four bytes in UTF-8. C3 followed by "(" lacks its
  // continuation byte, and C0 AF is a two-byte form of "/". The reader refuses such bytes where
  // the writer replaces them. The 5000 brackets are balanced, so it is their depth alone that gets
  // them refused.
  const Case cases[] = {
      {"a unicode escape", document(R"("\u00e4\u20AC")", ""), "\xC3\xA4\xE2\x82\xAC"},
      {"a surrogate pair", document(R"("\ud83d\ude97")", ""), "\xF0\x9F\x9A\x97"},
      {"an escaped slash", document(R"("a\/b")", ""), "a/b"},
      {"unknown members of every kind",
       document(R"("x")", R"(,"n":null,"t":true,"f":false,"e":-1.5e+3,"o":{"a":[{}]})"), "x"},
      {"a lone low surrogate", document(R"("\udc00")", ""), nullptr},
      {"a high surrogate without its pair", document(R"("\ud83dx")", ""), nullptr},
      {"an unknown escape", document(R"("\q")", ""), nullptr},
      {"a raw line break in a text", document("\"a\nb\"", ""), nullptr},
      {"invalid UTF-8", document("\"\xC3(\"", ""), nullptr},
      {"an overlong UTF-8 form", document("\"\xC0\xAF\"", ""), nullptr},
      {"text after the document", document(R"("x")", "") + " x", nullptr},
      {"a trailing comma", document(R"("x")", ","), nullptr},
      {"a leading zero",
       R"({"widths":[03],"heights":[1],"icons":[3],"names":["x"],"boxData":[{"dI":[3,-1,-1,-1]}],"types":[0],"colors":[-1]})",
       nullptr},
      {"a bare word", document(R"("x")", ",\"u\":nope"), nullptr},
      {"nesting without end", document(R"("x")", ",\"deep\":" + std::string(5000, '[') + std::string(5000, ']')),
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto parsed = ParseCloudBox(c.text);
    if (c.title == nullptr) {
      EXPECT_FALSE(parsed.document);
      // Whatever the syntax error, the reason is this one fixed text. More specific reasons are
      // kept for text that is sound JSON but no usable layout.
      EXPECT_EQ(parsed.error, "not JSON");
    } else {
      ASSERT_TRUE(parsed.document) << parsed.error;
      EXPECT_EQ(parsed.document->names[0], c.title);
    }
  }
}

TEST(LayoutDocumentTest, DocumentsThatCannotBecomeTilesAreRejectedAsAWhole) {
  // Arguments are raw JSON again, so a case can put a wrong type in a column. There is one
  // "boxData" entry whatever the other columns hold, and one title unless a case passes its own.
  auto tile = [](std::string widths, std::string heights, std::string icons, std::string dI, std::string types,
                 std::string colors, std::string names = R"(["t"])") {
    return R"({"widths":)" + widths + R"(,"heights":)" + heights + R"(,"icons":)" + icons + R"(,"names":)" + names +
           R"(,"boxData":[{"dI":)" + dI + R"(}],"types":)" + types + R"(,"colors":)" + colors + "}";
  };
  const std::string slots = "[-1,-1,-1,-1]";
  // Only "widths" is present, yet the expected reason is the entry limit and not a missing member,
  // so a column's length is checked before the absence of the later ones is reported.
  std::string manyTiles = R"({"widths":[)";
  for (int i = 0; i < 65; ++i) manyTiles += i ? ",3" : "3";
  manyTiles += "]}";
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // The index cases sit one step outside the accepted ranges: widths 0 to 3, heights 0 to 1, icons
  // -1 to 10, kinds -1 to 7, colours -1 to 3. 4294967296 is 2^32, which would turn into a valid
  // slot 0 if it were cut to 32 bits. The last text is nothing but spaces, so its size must be
  // checked before its syntax, or the reason would be "not JSON".
  const Case cases[] = {
      {"not JSON", "{\"widths\":[3", "not JSON"},
      {"empty text", "", "not JSON"},
      {"an array", "[1,2]", "not a JSON object"},
      {"a member missing", R"({"widths":[],"heights":[],"icons":[],"names":[],"boxData":[],"types":[]})", "\"colors\""},
      {"a column not an array", tile("3", "[1]", "[0]", slots, "[-1]", "[-1]"), "\"widths\""},
      {"a column shorter than heights", tile("[3]", "[1,1]", "[0,0]", slots, "[-1,-1]", "[-1,-1]"), "\"widths\" has 1"},
      {"width index 4", tile("[4]", "[1]", "[0]", slots, "[-1]", "[-1]"), "width index 4"},
      {"width index -1", tile("[-1]", "[1]", "[0]", slots, "[-1]", "[-1]"), "width index -1"},
      {"height index 2", tile("[3]", "[2]", "[0]", slots, "[-1]", "[-1]"), "height index 2"},
      {"icon index 11", tile("[3]", "[1]", "[11]", slots, "[-1]", "[-1]"), "icon index 11"},
      {"icon index -2", tile("[3]", "[1]", "[-2]", slots, "[-1]", "[-1]"), "icon index -2"},
      {"three slots", tile("[3]", "[1]", "[0]", "[1,2,3]", "[-1]", "[-1]"), "3 slots"},
      {"slots not an array", tile("[3]", "[1]", "[0]", "7", "[-1]", "[-1]"), "no \"dI\""},
      {"kind 8", tile("[3]", "[1]", "[0]", slots, "[8]", "[-1]"), "kind 8"},
      {"kind -2", tile("[3]", "[1]", "[0]", slots, "[-2]", "[-1]"), "kind -2"},
      {"colour 4", tile("[3]", "[1]", "[0]", slots, "[-1]", "[4]"), "colour index 4"},
      {"colour -2", tile("[3]", "[1]", "[0]", slots, "[-1]", "[-2]"), "colour index -2"},
      {"a fraction", tile("[3.5]", "[1]", "[0]", slots, "[-1]", "[-1]"), "not a 32-bit integer"},
      {"beyond 32 bits", tile("[3]", "[1]", "[0]", "[4294967296,-1,-1,-1]", "[-1]", "[-1]"), "not a 32-bit integer"},
      {"a title that is a number", tile("[3]", "[1]", "[0]", slots, "[-1]", "[-1]", "[5]"), "not a text"},
      {"a title of 201 bytes", tile("[3]", "[1]", "[0]", slots, "[-1]", "[-1]", "[\"" + std::string(201, 'a') + "\"]"),
       "201 bytes"},
      {"65 tiles", manyTiles, "more than 64 entries"},
      {"over the document limit", std::string(MaxDocumentBytes + 1, ' '), "bytes (at most"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto parsed = ParseCloudBox(c.text);
    EXPECT_FALSE(parsed.document);
    EXPECT_THAT(parsed.error, HasSubstr(c.error));
  }
}

// Parsing lets an icon of -1 through, and the rule passed to DecodeRecords decides what becomes of
// it. SubstituteMissing uses icon_0 and counts the replacement, while AsIs returns an error and no
// records at all.
TEST(LayoutDocumentTest, IconMinusOneBecomesIconZeroOnlyForStoredDocuments) {
  auto parsed = ParseCloudBox(
      R"({"widths":[0],"heights":[0],"icons":[-1],"names":["x"],"boxData":[{"dI":[-1,-1,-1,-1]}],"types":[-1],"colors":[2]})");
  ASSERT_TRUE(parsed.document) << parsed.error;
  auto stored = DecodeRecords(*parsed.document, IconRule::SubstituteMissing);
  ASSERT_EQ(stored.records.size(), 1u);
  EXPECT_EQ(stored.records[0]->spritePath, "icon_0");
  EXPECT_EQ(stored.substitutedIcons, 1u);
  EXPECT_EQ(stored.records[0]->color, 2);
  auto asIs = DecodeRecords(*parsed.document, IconRule::AsIs);
  EXPECT_TRUE(asIs.records.empty());
  EXPECT_THAT(asIs.error, HasSubstr("icon index -1"));
}

// ---------------------------------------------------------------- through the dashboard

TEST(LayoutSaveTest, UnchangedNewPageSavesTheStandardLayoutOnce) {
  DashboardScene scene;
  scene.manager->SetBoxManagerLayoutName("A1234");
  auto parsed = ParseCloudBox(StandardLayout);
  ASSERT_TRUE(parsed.document);
  // The loop refers to a member of the temporary result, which keeps that whole result alive until
  // the loop ends.
  for (auto& record : DecodeRecords(*parsed.document, IconRule::AsIs).records) scene.manager->AddLoadedBox(record);
  // The save delay is 10 s: 9.9 s must store nothing, and 0.3 s more takes the page past it.
  scene.Seconds(9.9f);
  EXPECT_TRUE(scene.backend.stores.empty());
  scene.Seconds(0.3f);
  ASSERT_EQ(scene.backend.stores.size(), 1u);
  const auto& store = scene.backend.stores[0];
  EXPECT_EQ(store.entity, (backend::EntityKey{"user-1", "title_player_account"}));
  ASSERT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(store.entries[0].name, "A1234");
  EXPECT_FALSE(store.entries[0].deleteFlag);
  EXPECT_EQ(store.entries[0].data, std::string(StandardLayout));
  // The records added above share their slot arrays with this parsed document. Showing and saving
  // the tiles must not reorder or overwrite those arrays.
  EXPECT_EQ(*parsed.document->boxData[2].dI, (std::vector<int32_t>{5, 2, 1, 0})) << "shared arrays stay unchanged";
}

TEST(LayoutSaveTest, SavedTileComesBackWithItsValues) {
  DashboardScene scene;
  LogCapture log;
  // The two tiles cover both icon outcomes. "not_an_icon" is in no table and is saved as -1, while
  // icon_3 is saved as its position, 2. The slots are given as 0, 2 to show that saving puts them
  // in descending order.
  scene.manager->AddLoadedBox(Record(465, 400, {0, 2, -1, -1}, KindData, 2, "not_an_icon", R"(My "Car" \ 1)"));
  scene.manager->AddLoadedBox(Record(465, 400, {-1, -1, -1, -1}, KindEntertainment, -1, "icon_3", " "));
  scene.Seconds(10.2f);
  ASSERT_EQ(scene.StoredTexts().size(), 1u);
  EXPECT_TRUE(log.Contains("Save Icon -1"));
  EXPECT_TRUE(log.Contains("Save Icon 2")) << "the entertainment tile keeps its own icon name";
  auto parsed = ParseCloudBox(scene.StoredTexts()[0]);
  ASSERT_TRUE(parsed.document) << parsed.error;
  EXPECT_EQ(*parsed.document->boxData[0].dI, (std::vector<int32_t>{2, 0, -1, -1})) << "the tile's descending order";

  // The page registry is static and outlives a single test, so the count is compared with its
  // earlier value and not with zero.
  const std::size_t pagesBefore = pages::Pages::allPages.size();
  // The scene has no page manager, so this goes only part of the way: the document is decoded into
  // tempList, then the page is logged as not added.
  scene.save->InitializeLoadedBoxes(*parsed.document, "B7");
  ASSERT_EQ(scene.save->tempList().size(), 2u);
  const auto& record = *scene.save->tempList()[0];
  EXPECT_EQ(record.boxName, R"(My "Car" \ 1)");
  // The original icon name is lost in the save, since only -1 was stored, and the tile returns
  // with icon_0. The second tile had a valid position, hence the single "Not an icon" line below.
  EXPECT_EQ(record.spritePath, "icon_0");
  EXPECT_EQ(record.width, 465.0f);
  EXPECT_EQ(record.color, 2);
  EXPECT_EQ(log.Count("Not an icon"), 1u);
  EXPECT_TRUE(log.Contains("No page manager; page B7 not added"));
  EXPECT_EQ(pages::Pages::allPages.size(), pagesBefore) << "no registry entry without a dashboard";
}

TEST(LayoutSaveTest, RejectedDocumentMakesNoPageAndLogsOneLine) {
  DashboardScene scene;
  LogCapture log;
  CloudBox document;
  // Three slots instead of four make the tile invalid. The document is built in memory and never
  // passes through ParseCloudBox, so InitializeLoadedBoxes has to reject it by itself.
  AppendTile(document, "a", 980, 400, "icon_1", std::make_shared<std::vector<int32_t>>(3, -1), -1, -1);
  const std::size_t pagesBefore = pages::Pages::allPages.size();
  scene.save->InitializeLoadedBoxes(document, "C9");
  EXPECT_EQ(pages::Pages::allPages.size(), pagesBefore);
  EXPECT_TRUE(scene.save->tempList().empty());
  auto lines = log.Lines();
  // Exactly one line also means that loading stops at the rejection: the "No page manager" message
  // of the previous test must not follow.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("Layout document C9 rejected: tile 0: \"dI\" holds 3 slots"));
}

}  // namespace
}  // namespace vornik::dashboard
