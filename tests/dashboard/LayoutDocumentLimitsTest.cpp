// The layout document's limits (common/LayoutLimits.h) as the writer, the reader and the
// backend service keep them: whatever a page holds, the document written for it reads
// back, and the largest one the limits allow is stored and read back by the real backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backend/EmbeddedBackend.h"
#include "common/LayoutLimits.h"
#include "dashboard/DashboardScene.h"
#include "dashboard/LayoutDocument.h"
#include "platform/log/Log.h"
#include "support/SignedInUser.h"

namespace vornik::dashboard {
namespace {

using testing::DashboardScene;
using testing::Record;

// The widest tile the app can hold: every index at its widest (icon "icon_0" is 10,
// kind and colour -1), every slot empty, and a title whose every byte is written as
// \u00XX (the control characters without a short escape like \n).
std::string WidestTitle() {
  std::string longEscapes;
  for (char c = 1; c < 0x20; ++c) {
    if (std::string_view("\b\t\n\f\r").find(c) == std::string_view::npos) longEscapes += c;
  }
  std::string title;
  for (std::size_t i = 0; i < MaxTitleBytes; ++i) title += longEscapes[i % longEscapes.size()];
  return title;
}

CloudBox WidestDocument(std::size_t tiles) {
  CloudBox document;
  for (std::size_t i = 0; i < tiles; ++i) {
    EXPECT_TRUE(AppendTile(document, WidestTitle(), BoxData::XSize()[i % 4], BoxData::YSize()[i % 2], "icon_0",
                           std::make_shared<std::vector<int32_t>>(4, -1), KindData, -1));
  }
  return document;
}

TEST(LayoutDocumentLimitsTest, LongestDocumentBytesIsTheWritersLongestText) {
  struct Case {
    const char* what;
    std::size_t tiles;
  };
  const Case cases[] = {{"no tiles", 0}, {"one tile", 1}, {"two tiles", 2}, {"a full page", MaxTilesPerPage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = ToCompactJson(WidestDocument(c.tiles));
    EXPECT_EQ(text.size(), layout::LongestDocumentBytes(c.tiles, MaxTitleBytes));
    EXPECT_LE(text.size(), MaxDocumentBytes);
  }
}

TEST(LayoutDocumentLimitsTest, WriterTakesNoTilePastTheLimit) {
  CloudBox document = WidestDocument(MaxTilesPerPage);
  EXPECT_FALSE(AppendTile(document, "one more", 980, 400, "icon_1", std::make_shared<std::vector<int32_t>>(4, -1),
                          KindData, -1));
  const std::vector<std::size_t> columns = {document.widths.size(), document.heights.size(), document.icons.size(),
                                            document.names.size(),  document.boxData.size(), document.types.size(),
                                            document.colors.size()};
  for (std::size_t size : columns) EXPECT_EQ(size, MaxTilesPerPage);
  auto parsed = ParseCloudBox(ToCompactJson(document));
  ASSERT_TRUE(parsed.document) << parsed.error;
  EXPECT_EQ(parsed.document->TileCount(), MaxTilesPerPage);
}

TEST(LayoutDocumentLimitsTest, WriterCutsATitleAtTheLastWholeCharacterThatReadsBackWithinTheLimit) {
  const std::string a = "\xC3\xA4";  // ä, two bytes
  const std::string bad = "\xFF";    // reads back as U+FFFD, three bytes
  const std::string replacement = "\xEF\xBF\xBD";
  auto repeat = [](const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  struct Case {
    const char* what;
    std::string title;
    std::string readBack;
  };
  const Case cases[] = {
      {"at the limit", std::string(MaxTitleBytes, 'x'), std::string(MaxTitleBytes, 'x')},
      {"one byte over", std::string(MaxTitleBytes + 1, 'x'), std::string(MaxTitleBytes, 'x')},
      {"a two-byte character that just fits", std::string(MaxTitleBytes - 2, 'x') + a,
       std::string(MaxTitleBytes - 2, 'x') + a},
      {"a two-byte character across the limit", std::string(MaxTitleBytes - 1, 'x') + a,
       std::string(MaxTitleBytes - 1, 'x')},
      {"invalid bytes that grow when read back", repeat(bad, 67), repeat(replacement, 66)},
      {"UTF-16 surrogate bytes, each read back as U+FFFD", repeat("\xED\xA0\x80", 23), repeat(replacement, 66)},
      {"escaped control characters", std::string(MaxTitleBytes + 5, '\n'), std::string(MaxTitleBytes, '\n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CloudBox document;
    ASSERT_TRUE(
        AppendTile(document, c.title, 980, 400, "icon_1", std::make_shared<std::vector<int32_t>>(4, -1), KindData, -1));
    auto parsed = ParseCloudBox(ToCompactJson(document));
    ASSERT_TRUE(parsed.document) << parsed.error;
    EXPECT_EQ(parsed.document->names[0], c.readBack);
  }
}

// A stored document written by hand, so that it can go past any limit: `tiles` plain
// tiles, `moreEntries` more entries in the one column `longerColumn`, every title the
// JSON string `title`, every "dI" of `slots` empty slots, `padding` spaces after it.
struct HandWritten {
  std::size_t tiles = 1;
  std::string longerColumn;
  std::size_t moreEntries = 0;
  std::string title = R"("t")";
  std::size_t slots = 4;
  std::size_t padding = 0;

  HandWritten Tiles(std::size_t n) const { return With(&HandWritten::tiles, n); }
  HandWritten OneMore(std::string column) const {
    HandWritten d = *this;
    d.longerColumn = std::move(column);
    d.moreEntries = 1;
    return d;
  }
  HandWritten Title(std::string json) const { return With(&HandWritten::title, std::move(json)); }
  HandWritten Slots(std::size_t n) const { return With(&HandWritten::slots, n); }
  HandWritten Padding(std::size_t n) const { return With(&HandWritten::padding, n); }
  template <class T>
  HandWritten With(T HandWritten::*member, T value) const {
    HandWritten d = *this;
    d.*member = std::move(value);
    return d;
  }

  std::string Text() const {
    auto column = [this](const std::string& member, const std::string& entry) {
      const std::size_t entries = tiles + (member == longerColumn ? moreEntries : 0);
      std::string out = "\"" + member + "\":[";
      for (std::size_t i = 0; i < entries; ++i) out += (i > 0 ? "," : "") + entry;
      return out + "]";
    };
    std::string dI = "{\"dI\":[";
    for (std::size_t i = 0; i < slots; ++i) dI += i > 0 ? ",-1" : "-1";
    dI += "]}";
    return "{" + column("widths", "3") + "," + column("heights", "1") + "," + column("icons", "0") + "," +
           column("names", title) + "," + column("boxData", dI) + "," + column("types", "-1") + "," +
           column("colors", "-1") + "}" + std::string(padding, ' ');
  }
};

// The padding that makes a one-tile document exactly `bytes` long.
std::size_t PaddingTo(std::size_t bytes) { return bytes - HandWritten{}.Text().size(); }

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Each limit of the reader: a document exactly at it reads, with what it holds at the
// limit; one a step past it is refused with a reason of its own.
TEST(LayoutDocumentLimitsTest, ADocumentAtEachLimitReadsAndOnePastIsRefusedWithItsOwnReason) {
  struct Case {
    const char* limit;
    HandWritten at;
    std::function<std::size_t(const CloudBox&)> heldAt;  // what the read document holds
    std::size_t held;
    HandWritten past;
    const char* reason;
  };
  auto tileCount = [](const CloudBox& d) { return d.TileCount(); };
  auto firstTitleBytes = [](const CloudBox& d) { return d.names.at(0).size(); };
  auto firstSlots = [](const CloudBox& d) { return d.boxData.at(0).dI->size(); };
  const Case cases[] = {
      {"tiles per page", HandWritten{}.Tiles(64), tileCount, 64, HandWritten{}.Tiles(65),
       "member \"widths\" has more than 64 entries"},
      {"titles per page", HandWritten{}.Tiles(64), tileCount, 64, HandWritten{}.Tiles(64).OneMore("names"),
       "member \"names\" has more than 64 entries"},
      {"slot arrays per page", HandWritten{}.Tiles(64), tileCount, 64, HandWritten{}.Tiles(64).OneMore("boxData"),
       "member \"boxData\" has more than 64 entries"},
      {"title bytes", HandWritten{}.Title("\"" + std::string(200, 'a') + "\""), firstTitleBytes, 200,
       HandWritten{}.Title("\"" + std::string(201, 'a') + "\""), "tile 0: title of 201 bytes"},
      {"title bytes as read back, not as written", HandWritten{}.Title("\"" + Repeat("\\u00e4", 100) + "\""),
       firstTitleBytes, 200, HandWritten{}.Title("\"" + Repeat("\\u20ac", 67) + "\""), "tile 0: title of 201 bytes"},
      {"slots per tile", HandWritten{}.Slots(16), firstSlots, 16, HandWritten{}.Slots(17),
       "\"boxData\" entry 0 \"dI\" has more than 16 slots"},
      {"document bytes", HandWritten{}.Padding(PaddingTo(81920)), tileCount, 1,
       HandWritten{}.Padding(PaddingTo(81920) + 1), "document of 81921 bytes (at most 81920)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    auto at = ParseCloudBox(c.at.Text());
    ASSERT_TRUE(at.document) << at.error;
    EXPECT_EQ(c.heldAt(*at.document), c.held);
    EXPECT_EQ(DecodeRecords(*at.document, IconRule::SubstituteMissing).records.size(), at.document->TileCount());

    auto past = ParseCloudBox(c.past.Text());
    EXPECT_FALSE(past.document);
    EXPECT_EQ(past.error, c.reason);
  }
}

// The same limits on columns built in memory (not read from a text), as DecodeRecords
// checks them.
TEST(LayoutDocumentLimitsTest, ColumnsBuiltInMemoryAreCheckedAgainstTheSameLimits) {
  auto columns = [](std::size_t tiles, std::size_t slots) {
    CloudBox document;
    for (std::size_t i = 0; i < tiles; ++i) {
      document.widths.push_back(3);
      document.heights.push_back(1);
      document.icons.push_back(0);
      document.names.push_back("t");
      document.boxData.emplace_back(std::make_shared<std::vector<int32_t>>(slots, -1));
      document.types.push_back(-1);
      document.colors.push_back(-1);
    }
    return document;
  };
  struct Case {
    const char* what;
    CloudBox document;
    const char* error;  // "" when accepted
  };
  const Case cases[] = {
      {"64 tiles", columns(64, 4), ""},
      {"65 tiles", columns(65, 4), "65 tiles (at most 64)"},
      {"16 slots", columns(1, 16), ""},
      {"17 slots", columns(1, 17), "tile 0: \"dI\" holds 17 slots, 4 needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ValidateCloudBox(c.document), c.error);
    auto decoded = DecodeRecords(c.document, IconRule::AsIs);
    EXPECT_EQ(decoded.error, c.error);
    EXPECT_EQ(decoded.records.size(), *c.error == '\0' ? c.document.TileCount() : 0u);
  }
}

TEST(LayoutDocumentLimitsTest, PagePastTheTileLimitSavesItsFirstTilesAndSaysSo) {
  DashboardScene scene;
  LogCapture log;
  scene.manager->SetBoxManagerLayoutName("FULL1");
  for (std::size_t i = 0; i <= MaxTilesPerPage; ++i) {
    scene.manager->AddLoadedBox(Record(207.5f, 200, {-1, -1, -1, -1}, KindData, -1, "icon_1", std::to_string(i)));
  }
  scene.Seconds(10.2f);
  ASSERT_EQ(scene.StoredTexts().size(), 1u);
  auto parsed = ParseCloudBox(scene.StoredTexts()[0]);
  ASSERT_TRUE(parsed.document) << parsed.error;
  ASSERT_EQ(parsed.document->TileCount(), MaxTilesPerPage);
  EXPECT_EQ(parsed.document->names.back(), std::to_string(MaxTilesPerPage - 1));
  EXPECT_TRUE(log.Contains("Layout of FULL1 has more than 64 tiles; the first 64 are saved"));
}

// ---------------------------------------------------------------- through the real backend

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornik-limits-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Polls the client until it has answered everything, in real time (its worker thread
// does the work); false when that takes longer than a minute.
bool Drain(backend::BackendClient& client, const std::function<void()>& step) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (client.Pending() > 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    step();
  }
  return true;
}

// A full page of the widest tiles, saved by its dashboard's save trigger into the
// embedded backend (the service on SQLite, with its object-size limit), read back from
// it and decoded.
TEST(LayoutDocumentLimitsTest, LargestDocumentTheLimitsAllowIsStoredAndReadsBackThroughTheBackend) {
  TempFolder folder;
  backend::EmbeddedBackendOptions options;
  options.databasePath = folder.File("limits.sqlite");
  options.settings.hashLimits = cloud::PasswordHashLimits::Minimum();
  backend::EmbeddedBackend client(options);

  backend::EntityKey key;
  bool registered = false;
  client.Register({"limits@example.org", "seven chars", false}, [&] { registered = true; }, {});
  client.SignIn("limits@example.org", "seven chars", [&](const backend::EntityKey& k) { key = k; }, {});
  ASSERT_TRUE(Drain(client, [&] { client.Poll(); }));
  ASSERT_TRUE(registered);
  ASSERT_FALSE(key.id.empty());

  ui::Runtime runtime;
  Random random{7};
  runtime.GetServices().random = &random;
  runtime.GetServices().backend = &client;
  runtime.AddPoller([&] { client.Poll(); });
  // Signed in as `key`: cloud storage reads the key from the sign-in controller.
  vornik::testing::SignedInUser(runtime, key.id, key.type);
  auto& save = runtime.Root().CreateChild("cloud").AddComponent<pages::SaveCloudManager>();
  auto& page = runtime.Instantiate(screens::DashboardTemplate(), runtime.Root(), "page");
  BoxManager& manager = *page.GetComponent<BoxManager>();
  save.Watch(manager);
  manager.SetBoxManagerLayoutName("WIDEST1");
  const CloudBox widest = WidestDocument(MaxTilesPerPage);
  for (auto& record : DecodeRecords(widest, IconRule::AsIs).records) manager.AddLoadedBox(record);

  LogCapture log;
  for (int frame = 0; frame < 612; ++frame) runtime.Step(1.0f / 60);  // past the 10 s save delay
  ASSERT_TRUE(Drain(client, [&] { runtime.Step(1.0f / 60); }));
  EXPECT_FALSE(log.Contains("Error On Load Data")) << ::testing::PrintToString(log.Lines());

  backend::ObjectList objects;
  client.ReadObjects(key, [&](const backend::ObjectList& list) { objects = list; }, {});
  ASSERT_TRUE(Drain(client, [&] { client.Poll(); }));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].name, "WIDEST1");
  const std::string& text = objects[0].data;
  EXPECT_EQ(text, ToCompactJson(widest));
  EXPECT_EQ(text.size(), layout::LongestDocumentBytes(MaxTilesPerPage, MaxTitleBytes));

  auto parsed = ParseCloudBox(text);
  ASSERT_TRUE(parsed.document) << parsed.error;
  auto decoded = DecodeRecords(*parsed.document, IconRule::SubstituteMissing);
  ASSERT_EQ(decoded.records.size(), MaxTilesPerPage) << decoded.error;
  for (const auto& record : decoded.records) {
    EXPECT_EQ(record->boxName, WidestTitle());
    EXPECT_EQ(record->spritePath, "icon_0");
  }
}

}  // namespace
}  // namespace vornik::dashboard
